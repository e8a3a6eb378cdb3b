// The text rule through the face: what looks like text, and the clean-up of
// --text (the data end at the first 0x1A, CR LF becomes LF), the same for
// every cut of the input into pieces, into another buffer and in place.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <random>
#include <string>

#include "tests/support/squeezed_file.h"

namespace {

BYTES bytes_of(const std::string& text) { return BYTES(text.begin(), text.end()); }

TEST(LooksLikeText, JudgedBeforeTheFirstTextEnd) {
    const std::string text = "Hello, world.\r\n\tA second line,\f a new page.\r\n";
    BYTES high;
    for (int byte = 0x80; byte <= 0xFF; ++byte) high.push_back(uint8_t(byte));
    BYTES no_zero = RANDOM_BYTES(4000, 5, 255);
    for (uint8_t& byte : no_zero) ++byte;
    struct {
        const char* label;
        BYTES bytes;
        int text;
    } cases[] = {
        {"CP/M text", bytes_of(text), 1},
        {"CP/M text ending in 0x1A padding", JOINED(bytes_of(text), REPEATED(0x1A, 83)), 1},
        {"text with a NUL after the first 0x1A", JOINED(bytes_of(text + "\x1A"), RANDOM_BYTES(500, 1)), 1},
        {"a NUL in the text", bytes_of(text + std::string(1, '\0') + text), 0},
        {"binary", RANDOM_BYTES(4000, 2), 0},
        {"binary without a NUL: too many control bytes", no_zero, 0},
        {"an empty input", {}, 1},
        {"an empty text, padded", REPEATED(0x1A, 128), 1},
        {"0x1A first, then binary", JOINED({0x1A}, RANDOM_BYTES(300, 3)), 0},
        {"letters of a DOS code page", high, 1},
        {"one control byte in sixteen", JOINED(REPEATED('a', 15), {0x1B}), 1},
        {"one in fifteen", JOINED(REPEATED('a', 14), {0x1B}), 0},
        {"DEL is a control byte", JOINED(REPEATED('a', 14), {0x7F}), 0},
        {"a NUL at the sample's last byte", JOINED(REPEATED('a', SQ_TEXT_SAMPLE - 1), {0}), 0},
        {"a NUL beyond the sample", JOINED(REPEATED('a', SQ_TEXT_SAMPLE), {0}), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(sq_looks_like_text(c.bytes.data(), c.bytes.size()), c.text) << c.label;
}

// How the clean-up may be given its output room.
enum class room { apart, in_place, one_before };

// Cleans `input` cut at `cuts`, each piece in a buffer of its own with just
// the room the face asks for, so that a sanitizer sees any byte beyond it.
std::string cleaned(const std::string& input, const std::vector<size_t>& cuts, room where) {
    sq_text_cleaner cleaner;
    sq_text_start(&cleaner);
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        size_t to = i < cuts.size() ? cuts[i] : input.size();
        size_t length = to - from, before = where == room::one_before ? 1 : 0;
        BYTES buffer(before + length + 1);
        std::copy(input.begin() + ptrdiff_t(from), input.begin() + ptrdiff_t(to), buffer.begin() + ptrdiff_t(before));
        BYTES apart(length + 1);
        unsigned char* in = buffer.data() + before;
        unsigned char* put = where == room::apart ? apart.data() : buffer.data();
        bool held = cleaner.return_held;
        size_t given = sq_clean_text(&cleaner, in, length, put);
        EXPECT_LE(given, length + (held ? 1 : 0));
        out.append(put, put + given);
        from = to;
    }
    unsigned char last = 0;
    if (sq_text_finish(&cleaner, &last) == 1) out += char(last);
    EXPECT_EQ(sq_text_finish(&cleaner, &last), 0u);
    return out;
}

TEST(CleanText, EveryCutIntoThreePiecesAndInPlace) {
    const struct {
        std::string input, output;
    } cases[] = {
        {"", ""},
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\rb"},
        {"a\r", "a\r"},
        {"\r", "\r"},
        {"\r\r\r", "\r\r\r"},
        {"a\r\r\nb", "a\r\nb"},
        {"\n\r", "\n\r"},
        {"\r\n\r\n", "\n\n"},
        {"ab\x1A\r\ncd", "ab"},
        {"ab\r\x1A\n", "ab\r"},
        {"\x1A", ""},
        {"\x1A\x1A abc", ""},
        {"line\r\n\x1A\x1A\x1A", "line\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        for (room where : {room::apart, room::in_place, room::one_before})
            for (size_t first = 0; first <= c.input.size(); ++first)
                for (size_t second = first; second <= c.input.size(); ++second)
                    ASSERT_EQ(cleaned(c.input, {first, second}, where), c.output)
                        << "cut at " << first << " and " << second << ", room " << int(where);
    }
}

// Long inputs rich in CR, LF and 0x1A, cut into random pieces, against the
// rule applied to the whole input at once.
TEST(CleanText, RandomPiecesOfLongInputs) {
    std::mt19937 random(4);
    const char alphabet[] = {'\r', '\n', 'x', '\r', '\x1A'};
    for (int round = 0; round < 200; ++round) {
        std::string input;
        size_t size = random() % 3000;
        unsigned letters = round % 2 ? 5 : 4; // every other input without a 0x1A
        for (size_t i = 0; i < size; ++i) input += alphabet[random() % letters];
        std::string expected;
        size_t end = std::min(input.find('\x1A'), input.size());
        for (size_t i = 0; i < end; ++i)
            if (!(input[i] == '\r' && i + 1 < end && input[i + 1] == '\n')) expected += input[i];
        std::vector<size_t> cuts;
        for (size_t at = 0; at < size; at += random() % 9) cuts.push_back(at);
        ASSERT_EQ(cleaned(input, cuts, room::in_place), expected) << "round " << round;
    }
}

TEST(CleanText, NothingAfterTheEnd) {
    sq_text_cleaner cleaner;
    sq_text_start(&cleaner);
    unsigned char piece[] = {'a', '\r', 0x1A, 'b'};
    unsigned char out[5] = {};
    EXPECT_EQ(sq_clean_text(&cleaner, piece, sizeof piece, out), 2u);
    EXPECT_EQ(cleaner.ended, 1);
    EXPECT_EQ(sq_clean_text(&cleaner, piece, sizeof piece, out), 0u);
    EXPECT_EQ(sq_text_finish(&cleaner, out), 0u);
    EXPECT_EQ(std::string(out, out + 2), "a\r");
}

} // namespace
