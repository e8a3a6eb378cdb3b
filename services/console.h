// Console text output: the console files CONSOLE_OUTPUT and CONSOLE_INPUT on
// the device USER, and direct text to the character output; a line end is a
// carriage return and a line feed. The host gathers standard output in one
// 64 KiB buffer, in the order of the calls, and writes it at each line end,
// before every console read and at the end of the process
// (platform/dos_console.h), so no text waits behind a read or the end of the
// run.
#pragma once
#include <string_view>

#include "services/call_site.h"
#include "services/file_block.h"

extern FILE_BLOCK CONSOLE_OUTPUT;
extern FILE_BLOCK CONSOLE_INPUT;

void OPEN_CONSOLE();
// Writes exactly the bytes of the text to a console text file.
void WRITE_TEXT(FILE_BLOCK& file, std::string_view text);
void WRITE_LINE_END(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// Hands the bytes straight to the character output; an empty text writes a line end.
void WRITE_CONSOLE_TEXT(std::string_view text);
void WRITE_CONSOLE_LINE_END();
