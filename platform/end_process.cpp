// The end of the process for the program's build. Every console byte has
// already been written, so the process ends at once.
#include "platform/process.h"

#include <unistd.h>

void DOS_END_PROCESS(uint8_t status) { _exit(status); }
