// The end of the process for the program's build over POSIX: what standard
// output still holds is written, then the process ends at once.
#include <unistd.h>

#include "platform/dos_console.h"
#include "platform/process.h"

void DOS_END_PROCESS(uint8_t status) {
    DOS_FLUSH_STANDARD_OUTPUT();
    _exit(status);
}
