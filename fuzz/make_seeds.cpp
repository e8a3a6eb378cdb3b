// make_fuzz_seeds DIRECTORY: writes the seed corpus of the fuzz target, files
// made by the project's squeezer from small data of many shapes, and a few
// hand-made headers the squeezer never writes.
#include <fstream>
#include <string>

#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

BYTES TEXT(const std::string& text) { return BYTES(text.begin(), text.end()); }

BYTES EVERY_BYTE_VALUE() {
    BYTES values;
    for (int v = 0; v < 256; ++v) values.push_back(uint8_t(v));
    return values;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const BYTES seeds[] = {
        SQUEEZE({}, "EMPTY"),
        SQUEEZE({'x'}, "ONE"),
        SQUEEZE(TEXT("The squeezed format folds runs behind 0x90.\r\n"), "TEXT.TXT"),
        SQUEEZE(JOINED(REPEATED('-', 600), TEXT("end\r\n")), "RUNS"),
        SQUEEZE(REPEATED(0x90, 40), "MARKERS"),
        SQUEEZE(JOINED(EVERY_BYTE_VALUE(), EVERY_BYTE_VALUE()), "BYTES"),
        SQUEEZE(RANDOM_BYTES(700, 1, 5), "SKEWED"),
        SQUEEZE(RANDOM_BYTES(300, 2), "RANDOM"),
        SQUEEZE(TEXT("name"), "A STORED NAME OF MORE THAN FOURTEEN BYTES"),
        SQUEEZE_FOLDED({'Q', 0x90}, "END AS COUNT"),
        SQUEEZE_FOLDED({0x90, 0x03, 'A', 0x90, 0x00, 0x90, 0x01}, "COUNTS"),
        SQUEEZED_FILE("BELOW", {{int16_t(-401), LEAF(256)}}, {0x02, 0x00}),
        SQUEEZED_FILE("CYCLE", {{0, 1}, {1, LEAF(256)}}, {0x0F}),
    };
    int number = 0;
    for (const BYTES& seed : seeds) {
        std::ofstream file(std::string(argv[1]) + "/seed-" + std::to_string(++number), std::ios::binary);
        file.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
        if (!file.flush()) return 1;
    }
    return 0;
}
