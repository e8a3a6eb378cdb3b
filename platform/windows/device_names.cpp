// The device names of Windows.
#include "platform/windows/device_names.h"

namespace {

char UPPER(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

bool EQUAL_IGNORING_CASE(std::string_view a, std::string_view b) {
    // Equal sizes keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UPPER(a[i]) != UPPER(b[i])) return false;
    return true;
}

} // namespace

bool IS_DEVICE_NAME(std::string_view name) {
    // The first dot counts: "con.a.b" is cut to "con". Without a dot, find gives npos and substr
    // takes the whole name.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (EQUAL_IGNORING_CASE(base, device)) return true;
    // The size test comes first so that base[3] exists; "COM0" and "COM10" are no devices.
    return base.size() == 4 && (EQUAL_IGNORING_CASE(base.substr(0, 3), "COM") || EQUAL_IGNORING_CASE(base.substr(0, 3), "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}
