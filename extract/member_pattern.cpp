// The wildcard match, a byte at a time: after a "*", a failure further on
// goes back to the byte after the one that the "*" last took, so the match
// takes time of the pattern's length times the name's, and no memory.
#include "extract/member_pattern.h"

namespace {

char folded(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The set at pattern[at] ("[" included): whether `byte` is in it, and where
// the pattern goes on after it; a "[" without its "]" stands for itself.
bool in_set(std::string_view pattern, size_t& at, char byte) {
    size_t i = at + 1;
    bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated) ++i;
    bool found = false;
    for (size_t first = i; i < pattern.size() && (pattern[i] != ']' || i == first); ++i) {
        char low = folded(pattern[i]), high = low;
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') high = folded(pattern[i += 2]);
        if (low <= folded(byte) && folded(byte) <= high) found = true;
    }
    if (i >= pattern.size()) {
        ++at;
        return byte == '[';
    }
    at = i + 1;
    return found != negated;
}

// Whether the pattern's item at `at` takes the byte; `next` is where the
// pattern goes on after it.
bool item_matches(std::string_view pattern, size_t at, char byte, size_t& next) {
    next = at + 1;
    if (at >= pattern.size()) return false;
    if (pattern[at] == '?') return true;
    if (pattern[at] != '[') return folded(pattern[at]) == folded(byte);
    next = at;
    return in_set(pattern, next, byte);
}

} // namespace

bool pattern_matches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
            continue;
        }
        size_t next;
        if (item_matches(pattern, p, name[n], next)) {
            p = next;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool member_chosen(const std::vector<std::string>& patterns, std::string_view name) {
    if (patterns.empty()) return true;
    for (const std::string& pattern : patterns)
        if (pattern_matches(pattern, name)) return true;
    return false;
}
