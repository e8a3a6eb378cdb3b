// Program parameters: the names of IN_FILE and OUT_FILE, word by word from the
// command text, or asked at the console with the parameter's name as prompt.
#pragma once
#include <string_view>

#include "services/call_site.h"
#include "services/file_block.h"

// The start values of the reader, set by OPEN_CONSOLE.
void START_PARAMETERS();
void PREPARE_PARAMETER(std::string_view name, CALL_SITE site = CALL_SITE::HERE());
void READ_FILE_NAME(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
void FINISH_PARAMETERS();

// True for the characters that may form a name: 0x21 to 0x7D but , ; < = > [ ].
bool IS_NAME_CHARACTER(uint8_t character);

void RESET_PARAMETERS();
