// The reference decoder. Taking byte i of the input needs i below the file's
// size. The input is read ahead by one byte in 512-byte blocks, so taking the
// last byte of block 65534 (the last byte of the file, or the last of the
// block) looks for block 65535, which no file may use.
#include "tests/support/reference_decoder.h"

namespace {

struct STOPPED {
    REFERENCE_STOP stop;
};

struct READER {
    const BYTES& file;
    size_t next = 0;
    int bits_left = 0;
    uint8_t bits = 0;

    uint8_t BYTE() {
        if (next >= file.size()) throw STOPPED{REFERENCE_STOP::READ_PAST_END};
        bool ends_block = next + 1 == file.size() || (next + 1) % 512 == 0;
        if (ends_block && next / 512 == 65534) throw STOPPED{REFERENCE_STOP::INPUT_LIMIT};
        return file[next++];
    }
    int WORD() {
        int low = BYTE();
        return int16_t(uint16_t(BYTE() << 8 | low));
    }
    int BIT() {
        if (bits_left == 0) {
            bits = BYTE();
            bits_left = 8;
        }
        int bit = bits & 1;
        bits >>= 1;
        --bits_left;
        return bit;
    }
};

struct RESTORE {
    READER in;
    REFERENCE_RESULT& result;
    int tree[256][2] = {};
    bool end_seen = false;
    uint8_t run_byte = 0;

    void HEADER() {
        if ((in.WORD() & 0xFFFF) != 0xFF76) throw STOPPED{REFERENCE_STOP::NOT_SQUEEZED};
        in.WORD();
        result.shown_name = std::string(14, ' ');
        size_t length = 0;
        for (uint8_t c = in.BYTE(); c != 0; c = in.BYTE())
            if (length < 14) result.shown_name[length++] = c < 0x20 || c == 0x7F ? '?' : char(c);
        result.name_shown = true;
        int count = in.WORD();
        if (count < 0 || count > 256) throw STOPPED{REFERENCE_STOP::BAD_TREE_SIZE};
        tree[0][0] = tree[0][1] = -257;
        for (int i = 0; i < count; ++i)
            for (int side = 0; side < 2; ++side)
                if ((tree[i][side] = in.WORD()) >= 256) throw STOPPED{REFERENCE_STOP::BAD_TREE};
    }
    int SYMBOL() {
        int node = 0;
        while ((node = tree[node][in.BIT()]) >= 0) {
        }
        int value = (-(node + 1)) & 0xFFFF;
        if (value == 256) end_seen = true;
        return value == 256 ? 26 : value & 0xFF;
    }
    // True when the run has ended: it ends right after the byte that follows
    // the decoding of the end symbol.
    bool PUT(uint8_t byte) {
        if (result.output.size() == BYTES_LIMIT) throw STOPPED{REFERENCE_STOP::OUTPUT_LIMIT};
        result.output.push_back(byte);
        return end_seen;
    }
    void DATA() {
        for (;;) {
            int symbol = SYMBOL();
            if (symbol != 0x90) {
                run_byte = uint8_t(symbol);
                if (PUT(run_byte)) return;
                continue;
            }
            int count = SYMBOL();
            result.end_as_count = end_seen;
            if (count == 0) {
                if (PUT(0x90)) return;
                continue;
            }
            for (int copy = 0; copy < (count > 1 ? count - 1 : 1); ++copy)
                if (PUT(run_byte)) return;
        }
    }
};

} // namespace

REFERENCE_RESULT REFERENCE_RESTORE(const BYTES& file) {
    REFERENCE_RESULT result;
    RESTORE restore{{file}, result};
    try {
        restore.HEADER();
        result.tree_loaded = true;
        restore.DATA();
    } catch (STOPPED stopped) {
        result.stop = stopped.stop;
    }
    return result;
}
