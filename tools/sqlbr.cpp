// sqlbr: the project's library builder as a command.
//   sqlbr [--entries N] OUTPUT.LBR FILE...
// Each FILE becomes a member under its own file name, which must be an 8.3
// name (letters turned to upper case), with its CRC, and dated (creation
// and change) by its modification time in local time. --entries gives the
// directory at least N entries.
#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/lbr_builder.h"

namespace {

// The file name's last part in upper case when it is an 8.3 name, else "".
std::string NAME_83(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    size_t dot = name.find('.');
    size_t base = dot == std::string::npos ? name.size() : dot;
    size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    bool one_dot = dot == std::string::npos || name.find('.', dot + 1) == std::string::npos;
    bool fits = one_dot && base >= 1 && base <= 8 && extension <= 3 && name.find(' ') == std::string::npos;
    return fits ? name : "";
}

LBR_DATE DATE_OF(const struct stat& status) {
    std::tm local{};
    localtime_r(&status.st_mtime, &local);
    if (local.tm_year + 1900 < 1978) return {};
    return {LBR_DAYS(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            DOS_TIME(local.tm_hour, local.tm_min, local.tm_sec)};
}

bool ADD_MEMBER(LBR_LAYOUT& layout, const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    struct stat status;
    if (!input || stat(path.c_str(), &status) != 0) {
        std::cerr << "sqlbr: cannot read " << path << "\n";
        return false;
    }
    LBR_MEMBER member;
    member.name = NAME_83(path);
    if (member.name.empty()) {
        std::cerr << "sqlbr: " << path << " is not an 8.3 name\n";
        return false;
    }
    member.data.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    member.created = member.changed = DATE_OF(status);
    layout.members.push_back(member);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    LBR_LAYOUT layout;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--entries") {
        layout.entries = std::stoul(argv[2]);
        first = 3;
    }
    if (argc - first < 2 || layout.entries > 65535 * 4) {
        std::cerr << "usage: sqlbr [--entries N] OUTPUT.LBR FILE...\n";
        return 2;
    }
    for (int i = first + 1; i < argc; ++i)
        if (!ADD_MEMBER(layout, argv[i])) return 1;
    if (layout.members.size() + 1 > 65535 * 4) {
        std::cerr << "sqlbr: more members than a directory holds\n";
        return 1;
    }
    BYTES library = BUILD_LBR(layout);
    std::ofstream output(argv[first], std::ios::binary);
    output.write(reinterpret_cast<const char*>(library.data()), std::streamsize(library.size()));
    if (!output.flush()) {
        std::cerr << "sqlbr: cannot write " << argv[first] << "\n";
        return 1;
    }
    return 0;
}
