// Fatal error reports: the three-line report on standard output, then the end
// of the run with every open file closed and exit status 1.
#pragma once
#include <cstdint>
#include <string_view>

#include "services/call_site.h"
#include "services/file_block.h"

[[noreturn]] void FATAL_ERROR(std::string_view message, uint16_t code, uint16_t status,
                              CALL_SITE site = CALL_SITE::HERE());

// Returns when the file has no pending error; otherwise reports it and ends the run.
void CHECK_FILE_ERROR(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());

// The value in base 10 or 16 as five characters, digits right-aligned behind blanks.
void NUMBER_FIELD(uint16_t value, uint16_t base, char (&field)[5]);

// A 16-bit number for a text that is the same in every run: FNV-1a folded to 16 bits.
uint16_t SITE_NUMBER(std::string_view text);

// The last two parts of a source path, "restore/header.cpp", which name a source
// file of the project wherever the tree is checked out.
std::string_view SOURCE_NAME(const char* path);

// Marks the stack at the start of the run, from which a report measures its depth.
void MARK_RUN_STACK();

extern const std::string_view ERROR_CLASS_TEXTS[16];
