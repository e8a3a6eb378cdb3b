// The host's file names: how the name in a control block, a drive number
// (0 for the current drive) and "BASE" or "BASE.EXT", reaches one regular
// file of the host. Each host gives this file anew
// (platform/posix/host_names.cpp, platform/windows/host_names.cpp): which
// drives there are, which characters and names a file name may not hold, how
// letter case is matched, what makes two names one file. A name that reaches
// no such file, or something that is no regular file, finds nothing. Files
// are opened and closed through platform/host_files.h.
#pragma once
#include <cstdint>

#include "platform/host_files.h"

// Opens the file that the name reaches, for reading an existing one or for
// writing one (created empty when there is none, an existing file's bytes
// kept); `size` is then its size. -1 when it reaches none.
HOST_FILE HOST_OPEN_NAMED(uint8_t drive, const char* name, HOST_ACCESS access, uint64_t& size);
// True when the name, as the open for writing would take it, reaches the
// file that `file` has open.
bool HOST_NAMES_FILE(uint8_t drive, const char* name, HOST_FILE file);
