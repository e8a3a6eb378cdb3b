// make_lbr_seeds DIRECTORY: writes the seed corpus of the library fuzz
// target, libraries made by the project's builder, good and damaged.
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

BYTES TEXT(const std::string& text) { return BYTES(text.begin(), text.end()); }

// Three members, a squeezed one, a CP/M text and a binary, dated; then
// damaged as `damage` says.
BYTES LIBRARY(const std::function<void(LBR_LAYOUT&)>& damage) {
    LBR_LAYOUT layout{{{"A.TQT", SQUEEZE(TEXT("A squeezed member.\r\n"), "A.TXT")},
                       {"B.TXT", JOINED(TEXT("CP/M text\r\nof two lines\r\n"), {0x1A})},
                       {"C.BIN", RANDOM_BYTES(300, 3)}}};
    // One member has only a creation date and the next only a change date, so that both ways to a
    // day in `check_date` are met; the first has none.
    layout.members[1].created = {LBR_DAYS(1985, 3, 1), DOS_TIME(9, 15, 0)};
    layout.members[2].changed = {LBR_DAYS(1990, 12, 31), DOS_TIME(23, 59, 58)};
    // Runs last, so it can override whatever was set above, the dates too.
    damage(layout);
    return BUILD_LBR(layout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // The first library is left whole. Among the rest, the cut at 680 bytes falls inside a sector,
    // index 0 lays a member over the directory, pad 200 is above the 127 allowed, and status 0xFE
    // reads as deleted.
    const BYTES seeds[] = {
        LIBRARY([](LBR_LAYOUT&) {}),
        LIBRARY([](LBR_LAYOUT& l) { l.cut_to = 5 * 128 + 40; }),
        LIBRARY([](LBR_LAYOUT& l) { l.members[2].index = 2; }),
        LIBRARY([](LBR_LAYOUT& l) { l.members[0].index = 0; }),
        LIBRARY([](LBR_LAYOUT& l) { l.members[1].pad = 200; }),
        LIBRARY([](LBR_LAYOUT& l) { l.members[1].crc = 0x1234, l.directory_crc = 0x4321; }),
        LIBRARY([](LBR_LAYOUT& l) { l.members[0].status = 0xFE, l.entries = 16; }),
        LIBRARY([](LBR_LAYOUT& l) { l.order = {2, 1, 0}, l.members[1].gap_before = 2; }),
        LIBRARY([](LBR_LAYOUT& l) { l.members[1].length = 900; }),
        LIBRARY([](LBR_LAYOUT& l) {
            // Both members are a head of four bytes and no more, alike only in the first byte.
            l.members[0].data = {0x76, 0xFE, 'C', 'R'};
            l.members[2].data = {0x76, 0xFD, 'L', 'Z'};
        }),
        LIBRARY([](LBR_LAYOUT& l) { l.entries = 300; }),
    };
    int number = 0;
    for (const BYTES& seed : seeds) {
        // Numbered from 1 in the order above, so another run replaces the same files. The
        // directory must exist, as the stream does not make it.
        std::ofstream file(std::string(argv[1]) + "/library-" + std::to_string(++number), std::ios::binary);
        file.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        // Catches a file that did not open as well as a failed write, which the stream's
        // destructor would not report.
        if (!file.flush()) return 1;
    }
    return 0;
}
