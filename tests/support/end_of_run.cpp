// The end of the process in an in-process build: what standard output still
// holds is written, and the end comes back to the start of the run as
// RUN_ENDED.
#include "platform/dos_console.h"
#include "platform/process.h"
#include "tests/support/in_process.h"

void DOS_END_PROCESS(uint8_t status) {
    DOS_FLUSH_STANDARD_OUTPUT();
    throw RUN_ENDED{status};
}
