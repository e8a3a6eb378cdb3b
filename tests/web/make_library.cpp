// The page test's libraries, made by the project's library builder
// (tools/lbr_builder.h) from files and a layout given on the command line:
//   make_library OUT.LBR [--entries N] [--order I,J,...] [--cut BYTES] [--directory-crc CRC]
//                [--dated DAYS:TIME] MEMBER...
// where each MEMBER is NAME=FILE, its data the file's bytes, followed by
// what its entry records instead of what the data call for:
// ,status=S ,created=DAYS:TIME ,changed=DAYS:TIME ,index=SECTOR ,length=SECTORS
// ,pad=COUNT ,crc=CRC ,gap=SECTORS (numbers in decimal).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/lbr_builder.h"

namespace {

// Turns the command line into an LBR_LAYOUT, has BUILD_LBR make the library's bytes from it and
// writes them out. LAYOUT_OF walks the arguments, MEMBER_OF splits each member's text and loads
// its data, and SET_FIELD stores what follows as overrides. Numbers all pass through NUMBER, which
// refuses trailing text (12x) and values above the caller's limit, so the narrowing casts after it
// lose nothing. Errors are thrown up to main, and since the library is built before the output is
// opened, a bad argument leaves an existing output untouched.
unsigned long NUMBER(const std::string& text, unsigned long most) {
    size_t used = 0;
    unsigned long number = std::stoul(text, &used);
    if (used != text.size() || number > most) throw std::invalid_argument("not a number in range: " + text);
    return number;
}

// Both halves are the raw 16-bit words of the entry: 5000:0 gives days 5000 and time 0, with no
// calendar check.
LBR_DATE DATE_OF(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("a date is DAYS:TIME: " + text);
    return {uint16_t(NUMBER(text.substr(0, colon), 0xFFFF)), uint16_t(NUMBER(text.substr(colon + 1), 0xFFFF))};
}

BYTES READ_FILE(const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    if (!input) throw std::invalid_argument("cannot read " + path);
    return BYTES(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

// Most of these fields are optionals, so giving one the value 0 is not the same as leaving it out:
// crc=0 records 0, while no crc records the computed one.
void SET_FIELD(LBR_MEMBER& member, const std::string& key, const std::string& value) {
    if (key == "status") member.status = uint8_t(NUMBER(value, 0xFF));
    else if (key == "created") member.created = DATE_OF(value);
    else if (key == "changed") member.changed = DATE_OF(value);
    else if (key == "index") member.index = uint16_t(NUMBER(value, 0xFFFF));
    else if (key == "length") member.length = uint16_t(NUMBER(value, 0xFFFF));
    else if (key == "pad") member.pad = uint8_t(NUMBER(value, 0xFF));
    else if (key == "crc") member.crc = uint16_t(NUMBER(value, 0xFFFF));
    else if (key == "gap") member.gap_before = uint16_t(NUMBER(value, 0xFFFF));
    else throw std::invalid_argument("no such field of a member: " + key);
}

LBR_MEMBER MEMBER_OF(const std::string& text) {
    std::istringstream parts(text);
    std::string part;
    // The text up to the first comma is NAME=FILE, so a path can hold an equals sign but no comma.
    std::getline(parts, part, ',');
    size_t equals = part.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("a member is NAME=FILE: " + part);
    LBR_MEMBER member;
    member.name = part.substr(0, equals);
    member.data = READ_FILE(part.substr(equals + 1));
    while (std::getline(parts, part, ',')) {
        equals = part.find('=');
        if (equals == std::string::npos) throw std::invalid_argument("a field is KEY=VALUE: " + part);
        SET_FIELD(member, part.substr(0, equals), part.substr(equals + 1));
    }
    return member;
}

LBR_LAYOUT LAYOUT_OF(int argc, char** argv) {
    LBR_LAYOUT layout;
    // Starts at 2 because argv[1] is the output, which main opens itself.
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        bool valued = argument.rfind("--", 0) == 0;
        // Checked before any branch reads argv[++i], so that step cannot run past the last
        // argument.
        if (valued && i + 1 == argc) throw std::invalid_argument(argument + " needs a value");
        // A sector of 128 bytes holds four 32-byte entries, so 65535 sectors give at most 262140.
        if (argument == "--entries") layout.entries = NUMBER(argv[++i], 65535 * 4);
        else if (argument == "--cut") layout.cut_to = NUMBER(argv[++i], 1ul << 30);
        else if (argument == "--directory-crc") layout.directory_crc = uint16_t(NUMBER(argv[++i], 0xFFFF));
        else if (argument == "--dated") layout.created = layout.changed = DATE_OF(argv[++i]);
        else if (argument == "--order") {
            std::istringstream order(argv[++i]);
            // These indexes count members from 0, though their directory entries count from 1: 1,0
            // lays the second member first.
            for (std::string index; std::getline(order, index, ',');) layout.order.push_back(NUMBER(index, 65535));
        } else if (valued) throw std::invalid_argument("no such option: " + argument);
        else layout.members.push_back(MEMBER_OF(argument));
    }
    return layout;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_library OUT.LBR [--entries N] [--order I,J,...] [--cut BYTES] "
                     "[--directory-crc CRC] [--dated DAYS:TIME] NAME=FILE[,FIELD=VALUE...]...\n";
        return 2;
    }
    try {
        BYTES library = BUILD_LBR(LAYOUT_OF(argc, argv));
        std::ofstream output(argv[1], std::ios::binary);
        output.write(reinterpret_cast<const char*>(library.data()), std::streamsize(library.size()));
        // The flush pushes out buffered bytes so that a late write error shows here; a failed open
        // is caught by the same test.
        if (!output.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& problem) {
        std::cerr << "make_library: " << problem.what() << "\n";
        return 1;
    }
    return 0;
}
