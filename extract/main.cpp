// sqextract: restores files compressed in the squeezed format under their
// stored names, for today's command line.
//   sqextract [-t | -l | -c] [-d DIR] [-f] [-L] [-v] [--text] [--keep-broken] [--] FILE...
#include "extract/host_files.h"
#include "extract/run.h"

int main(int argc, char** argv) {
    HOST_ARGUMENTS arguments = HOST_READ_ARGUMENTS(argc, argv);
    return SQEXTRACT(arguments.count, arguments.values);
}
