// sqrestore: restores a file compressed in the squeezed format.
//   sqrestore IN_FILE OUT_FILE
// A name that the command line does not give is asked for at the console.
#include "platform/process.h"
#include "restore/driver.h"

int main(int argc, char** argv) {
    DOS_START_PROCESS();
    DOS_SET_COMMAND_ARGUMENTS(argc - 1, argv + 1);
    RESTORE_FILE();
    END_RUN();
}
