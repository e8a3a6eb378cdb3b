// sqextract: restores files compressed in the squeezed format under their
// stored names, for today's command line.
//   sqextract [-t | -l | -c] [-d DIR] [-f] [-L] [-v] [--text] [--keep-broken] [--] FILE...
#include "extract/run.h"

int main(int argc, char** argv) { return SQEXTRACT(argc - 1, argv + 1); }
