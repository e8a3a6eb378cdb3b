// A whole run of sqextract: the command line, every FILE in turn (the
// files of a folder under -r, the members of a library), and the exit
// status: 0 when every FILE was restored (tested, listed), 1 after any
// error (a usage error too), 2 when the only problems were warnings.
#pragma once

#include "extract/settings.h"

// The arguments after the program's name, and how the run goes about its
// work; gives the exit status.
int run_sqextract(int count, const char* const* arguments, const run_tuning& tuning = {});
