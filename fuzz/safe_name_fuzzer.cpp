// The fuzz target of libsqdecode's safe-name rule: any stored name (the
// input after its first byte, which chooses the input's path, the rules of
// POSIX or of Windows, -L and the room the name is written into). The
// result is always one plain name: not empty, not "." or "..", without "/",
// a 0 or a control byte, and fitting in SQ_SAFE_NAME_MAX bytes; under the
// rules of Windows also without "\" or ":", and never a device name. Unless
// it is the name that the input's own path gives, it also has no bit 7, no
// "\" or ":", no blank or dot at either end, with -L no capital letter, and
// under the rules of Windows none of < > " | ? *. A room too small for the
// name holds its first bytes and a 0.
#include <sqdecode.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace {

const char* const input_paths[] = {
    "A.SQ", "dir/B.sq", "C.TQT", "-", "dir/", "/", ".sq", "..sq", "x/..", "",
    "d\\E.SQ", "F:G.sq", "CON", "x\\NUL.sq", "dir\\sub\\", "a\001b.sq",
};
constexpr size_t path_count = sizeof input_paths / sizeof input_paths[0];
const size_t rooms[] = {SQ_SAFE_NAME_MAX, 1, 6, 0};

// A name that Windows opens as a device: its base up to the first dot, less
// blanks at its end, is one of them in any case.
bool device_name(std::string_view name) {
    static const std::set<std::string> devices = [] {
        std::set<std::string> names = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
        for (char digit = '1'; digit <= '9'; ++digit)
            names.insert({std::string("COM") + digit, std::string("LPT") + digit});
        return names;
    }();
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = char(std::toupper(uint8_t(c)));
    return devices.count(base) > 0;
}

bool plain(const std::string& name, bool windows) {
    if (name.empty() || name == "." || name == ".." || name.size() >= SQ_SAFE_NAME_MAX) return false;
    for (char c : name)
        if (c == '/' || uint8_t(c) < 0x20 || c == 0x7F || (windows && (c == '\\' || c == ':'))) return false;
    return !windows || !device_name(name);
}

bool clean(const std::string& name, bool lower_case, bool windows) {
    for (char c : name)
        if (uint8_t(c) > 0x7E || c == '\\' || c == ':' || (lower_case && c >= 'A' && c <= 'Z') ||
            (windows && std::strchr("<>\"|?*", c)))
            return false;
    auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    return !trimmed(name.front()) && !trimmed(name.back());
}

std::string safe_name(const uint8_t* name, size_t length, const char* path, int rules, unsigned flags) {
    char out[SQ_SAFE_NAME_MAX];
    size_t whole = sq_safe_name_of(name, length, path, rules, flags, out, sizeof out);
    return std::string(out, whole < sizeof out ? whole : 0);
}

[[noreturn]] void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "the safe name of the stored name %s: \"%s\"\n", what, name.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* path = input_paths[(data[0] & 15) % path_count];
    int rules = data[0] & 16 ? SQ_NAMES_WINDOWS : SQ_NAMES_POSIX;
    unsigned flags = data[0] & 32 ? SQ_NAME_LOWER_CASE : 0;
    size_t room = rooms[data[0] >> 6];
    bool windows = rules == SQ_NAMES_WINDOWS;
    std::string name = safe_name(data + 1, size - 1, path, rules, flags);
    if (!plain(name, windows)) fail("is not one plain name", name);
    if (name != safe_name(nullptr, 0, path, rules, flags) && !clean(name, flags & SQ_NAME_LOWER_CASE, windows))
        fail("keeps what it may not", name);
    char cut[SQ_SAFE_NAME_MAX + 1];
    std::memset(cut, 'x', sizeof cut);
    size_t length = sq_safe_name_of(data + 1, size - 1, path, rules, flags, cut, room);
    size_t written = room == 0 ? 0 : length < room ? length : room - 1;
    bool as_cut = length == name.size() && cut[room] == 'x' && (room == 0 || cut[written] == 0) &&
                  name.compare(0, written, cut, written) == 0;
    if (!as_cut) fail("is not cut to its room as snprintf cuts", name);
    return 0;
}
