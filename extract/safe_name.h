// The name that a restored file gets. A stored name is untrusted input: its
// bytes (up to its 0, any length) lose bit 7, which CP/M uses for file
// attributes; only what follows the last "/", "\" or ":" is kept, control
// bytes are dropped, and blanks and dots are trimmed at both ends; -L turns
// letters to lower case. When nothing is left, the name comes from the
// input's own file name instead. The result is always one plain name: not
// empty, not "." or "..", without "/".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Takes the stored name one byte at a time, as the header is read, and keeps
// only its last part, so a stored name of any length takes little memory.
struct STORED_NAME_PART {
    std::string kept;
    void TAKE(uint8_t byte);
};

std::string SAFE_NAME(const STORED_NAME_PART& stored, std::string_view input_path, bool lower_case);

// The name that the input's own file name gives: without a final ".sq" in any
// case, else followed by ".out"; "stdin.out" for standard input ("-").
std::string NAME_FROM_INPUT(std::string_view input_path);
