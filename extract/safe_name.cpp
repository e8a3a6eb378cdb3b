// Safe names for restored files.
#include "extract/safe_name.h"

namespace {

// A last part longer than any file system takes is kept only this far; such a
// name still cannot be created, and the run says so.
constexpr size_t MOST_KEPT = 4096;

bool SEPARATOR(uint8_t c) { return c == '/' || c == '\\' || c == ':'; }
bool CONTROL(uint8_t c) { return c < 0x20 || c == 0x7F; }
bool TRIMMED(char c) { return c == ' ' || c == '.'; }

bool ENDS_IN_SQ(std::string_view name) {
    if (name.size() < 3) return false;
    std::string_view end = name.substr(name.size() - 3);
    // Setting bit 5 folds the case: "S", 0x53, becomes "s", 0x73.
    return end[0] == '.' && (end[1] | 0x20) == 's' && (end[2] | 0x20) == 'q';
}

} // namespace

void STORED_NAME_PART::TAKE(uint8_t byte) {
    // Bit 7 goes first, so that 0xAF counts as the "/" (0x2F) that it becomes.
    byte &= 0x7F;
    // Each separator starts the name again: "B:DIR/FOO.TXT" leaves "FOO.TXT", and a name that ends
    // in one leaves nothing.
    if (SEPARATOR(byte)) kept.clear();
    else if (!CONTROL(byte) && kept.size() < MOST_KEPT) kept += char(byte);
}

std::string NAME_FROM_INPUT(std::string_view input_path) {
    if (input_path == "-") return "stdin.out";
    while (input_path.size() > 1 && input_path.back() == '/') input_path.remove_suffix(1);
    size_t slash = input_path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? input_path : input_path.substr(slash + 1);
    if (ENDS_IN_SQ(name)) {
        std::string_view base = name.substr(0, name.size() - 3);
        // A base of nothing, "." or ".." is no plain file name, so the ending stays: ".sq" gives
        // ".sq.out" and "...sq" gives "...sq.out".
        if (!base.empty() && base != "." && base != "..") return std::string(base);
    }
    return std::string(name) + ".out";
}

std::string SAFE_NAME(const STORED_NAME_PART& stored, std::string_view input_path, bool lower_case) {
    std::string_view part = stored.kept;
    while (!part.empty() && TRIMMED(part.front())) part.remove_prefix(1);
    while (!part.empty() && TRIMMED(part.back())) part.remove_suffix(1);
    // A name of blanks and dots alone, such as "..", ends here; dots within a name stay, so
    // ".A.TXT." gives "A.TXT".
    if (part.empty()) return NAME_FROM_INPUT(input_path);
    std::string name(part);
    if (lower_case)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}
