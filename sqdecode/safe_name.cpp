// Safe names: the last part of a stored name, trimmed, in the characters that
// the rules' file names may hold, never a device name; or else the name that
// the input's own path gives.
#include "sqdecode/safe_name.h"

#include <cstring>
#include <string_view>

#include "sqdecode/decoder_record.h"

namespace sq {

namespace {

bool separator(uint8_t c) { return c == '/' || c == '\\' || c == ':'; }
bool control(uint8_t c) { return c < 0x20 || c == 0x7F; }
bool trimmed(char c) { return c == ' ' || c == '.'; }
bool path_separator(char c, int rules) { return c == '/' || (rules == SQ_NAMES_WINDOWS && (c == '\\' || c == ':')); }

// What Windows' file names may not hold, beyond separators and control bytes.
bool windows_refuses(char c) { return std::strchr("<>\"|?*", c) != nullptr && c != 0; }

// The first `count` bytes of `name`, or all when it has fewer. substr would
// do the same, but its range check calls into the C++ runtime, which the
// library needs nothing of: a C program links it with the C library alone.
std::string_view first(std::string_view name, size_t count) {
    return {name.data(), count < name.size() ? count : name.size()};
}

// What follows the first `count` bytes of `name` (count <= its size).
std::string_view after(std::string_view name, size_t count) {
    name.remove_prefix(count);
    return name;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// A name that Windows opens as a device: its base (up to the first dot,
// trailing blanks removed) is CON, PRN, AUX, NUL, CONIN$, CONOUT$, or COM or
// LPT and a digit 1 to 9, in any case.
bool device_name(std::string_view name) {
    std::string_view base = first(name, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (same_ignoring_case(base, device)) return true;
    bool numbered = same_ignoring_case(first(base, 3), "COM") || same_ignoring_case(first(base, 3), "LPT");
    return base.size() == 4 && numbered && base[3] >= '1' && base[3] <= '9';
}

bool ends_in_sq(std::string_view name) {
    if (name.size() < 3) return false;
    std::string_view end = after(name, name.size() - 3);
    return end[0] == '.' && (end[1] | 0x20) == 's' && (end[2] | 0x20) == 'q';
}

// The fallback name of a path into `made`, at most `room` bytes: the path's
// last part without control bytes, as far as it leaves room for ".out", less
// a final ".sq", else followed by ".out".
size_t name_from_path(std::string_view path, int rules, char* made, size_t room) {
    constexpr std::string_view out_ending = ".out";
    while (path.size() > 1 && path_separator(path.back(), rules)) path.remove_suffix(1);
    size_t last = path.size();
    while (last > 0 && !path_separator(path[last - 1], rules)) --last;
    size_t length = 0;
    for (char c : after(path, last))
        if (!control(uint8_t(c)) && length + out_ending.size() < room) made[length++] = c;
    std::string_view kept(made, length);
    if (ends_in_sq(kept)) {
        std::string_view base = first(kept, kept.size() - 3);
        if (!base.empty() && base != "." && base != "..") return base.size();
    }
    for (char c : out_ending) made[length++] = c;
    return length;
}

} // namespace

void take_name_byte(name_part& part, uint8_t byte) {
    byte &= 0x7F;
    if (separator(byte)) part.length = 0;
    else if (!control(byte) && part.length < name_part_most) part.bytes[part.length++] = char(byte);
}

namespace {

// The part's bytes that the rules' file names may hold, trimmed, into `kept`.
std::string_view kept_part(const name_part& part, int rules, char* kept) {
    size_t length = 0;
    for (size_t i = 0; i < part.length; ++i)
        if (rules != SQ_NAMES_WINDOWS || !windows_refuses(part.bytes[i])) kept[length++] = part.bytes[i];
    std::string_view name(kept, length);
    while (!name.empty() && trimmed(name.front())) name.remove_prefix(1);
    while (!name.empty() && trimmed(name.back())) name.remove_suffix(1);
    return name;
}

// The name into `out`, cut to its room, with a "_" in front of a device
// name; gives the whole name's length.
size_t write_name(std::string_view name, int rules, char* out, size_t out_size) {
    bool device = rules == SQ_NAMES_WINDOWS && device_name(name);
    size_t written = 0;
    auto put = [&](char c) {
        if (written + 1 < out_size) out[written++] = c;
    };
    if (device) put('_');
    for (char c : name) put(c);
    if (out_size > 0) out[written] = 0;
    return name.size() + (device ? 1 : 0);
}

} // namespace

size_t finish_safe_name(const name_part& part, const char* fallback_path, int rules, unsigned flags, char* out,
                        size_t out_size) {
    char kept[name_part_most];
    std::string_view name = kept_part(part, rules, kept);
    if (!name.empty()) {
        std::string_view whole = name;
        char lowered[name_part_most];
        if (flags & SQ_NAME_LOWER_CASE) {
            for (size_t i = 0; i < name.size(); ++i)
                lowered[i] = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
            whole = {lowered, name.size()};
        }
        return write_name(whole, rules, out, out_size);
    }
    if (!fallback_path) return write_name({}, rules, out, out_size);
    char made[name_part_most]; // no longer than the longest part of a stored name, so the name fits SQ_SAFE_NAME_MAX
    return write_name({made, name_from_path(fallback_path, rules, made, sizeof made)}, rules, out, out_size);
}

} // namespace sq

using namespace sq;

size_t sq_safe_name(const sq_decoder* decoder, const char* fallback_path, int rules, unsigned flags, char* out,
                    size_t out_size) {
    return finish_safe_name(decoder->header.last_part, fallback_path, rules, flags, out, out_size);
}

size_t sq_safe_name_of(const unsigned char* name, size_t length, const char* fallback_path, int rules,
                       unsigned flags, char* out, size_t out_size) {
    name_part part;
    part.length = 0;
    for (size_t i = 0; i < length; ++i) take_name_byte(part, name[i]);
    return finish_safe_name(part, fallback_path, rules, flags, out, out_size);
}
