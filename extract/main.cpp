// sqextract: restores files compressed in the squeezed format under their
// stored names, for today's command line.
//   sqextract [-t | -l | -c] [-d DIR] [-f] [-L] [-v] [--text] [--keep-broken] [--] FILE...
#include "extract/host_files.h"
#include "extract/run.h"

int main(int argc, char** argv) {
    host_arguments arguments = host_read_arguments(argc, argv);
    return run_sqextract(int(arguments.values.size()), arguments.values.data());
}
