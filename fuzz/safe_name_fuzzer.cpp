// The fuzz target of the safe-name rule: any stored name (the input up to its
// first 0, after a first byte that chooses the input's name and -L). The
// result is always one plain name: not empty, not "." or "..", without "/"
// or a 0. Unless it is the name that the input's own name gives, it also has
// no control byte, no bit 7, no "\" or ":", no blank or dot at either end, and
// with -L no capital letter.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "extract/safe_name.h"

namespace {

const char* const INPUT_NAMES[] = {"A.SQ", "dir/B.sq", "C.TQT", "-", "dir/", "/", ".sq", "..sq", "x/..", ""};

bool PLAIN(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool CLEAN(const std::string& name, bool lower_case) {
    for (char c : name)
        if (c < 0x20 || c > 0x7E || c == '\\' || c == ':' || (lower_case && c >= 'A' && c <= 'Z')) return false;
    auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    return !trimmed(name.front()) && !trimmed(name.back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* input = INPUT_NAMES[(data[0] & 0x7F) % 10];
    bool lower_case = data[0] & 0x80;
    STORED_NAME_PART stored;
    for (size_t at = 1; at < size && data[at] != 0; ++at) stored.TAKE(data[at]);
    std::string name = SAFE_NAME(stored, input, lower_case);
    if (PLAIN(name) && (name == NAME_FROM_INPUT(input) || CLEAN(name, lower_case))) return 0;
    std::fprintf(stderr, "the safe name of the stored name is not one plain name: \"%s\"\n", name.c_str());
    std::abort();
}
