// The names that Windows takes for devices wherever they stand: CON, PRN,
// AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, with or without an
// extension ("nul.txt" is NUL), and with blanks before the extension. Both
// programs' Windows hosts refuse them as file names, so that restored bytes
// never go to a printer or vanish into NUL by a slip.
#pragma once
#include <string_view>

bool IS_DEVICE_NAME(std::string_view name);
