// The safe name of a stored name through the face, under the rules of POSIX
// and of Windows: one plain name made of the stored name's last part, or the
// name that the input's path gives when nothing of it is left.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <cstring>
#include <string>

#include "tests/support/squeezed_file.h"

namespace {

// Feeds stored names and input paths to sq_safe_name_of, mostly through safe(), and compares the
// results with tables. The tables pin an order of steps: bit 7 is cleared, the last part is taken,
// unwanted characters are dropped, and blanks and dots are trimmed from the ends. If nothing is
// left, the input's path supplies the name, and on Windows a device name then gets its underscore.
// The later tests cover lengths, small buffers and a decoder that has read only part of its
// header.
constexpr int both_rules[] = {SQ_NAMES_POSIX, SQ_NAMES_WINDOWS};

const char* rules_name(int rules) { return rules == SQ_NAMES_WINDOWS ? "Windows" : "POSIX"; }

// The safe name, checked to be written whole and ended by its 0.
std::string safe(const std::string& stored, int rules = SQ_NAMES_POSIX, const char* fallback = "IN.SQ",
                 unsigned flags = 0) {
    // Filled with 'x' so that a missing 0 shows up: strlen would then run past the length
    // returned.
    char out[SQ_SAFE_NAME_MAX];
    std::memset(out, 'x', sizeof out);
    size_t length = sq_safe_name_of(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), fallback,
                                    rules, flags, out, sizeof out);
    // The call returns the length of the whole name even when it had to cut it, so a length below
    // the room proves that nothing was cut.
    EXPECT_LT(length, sizeof out);
    EXPECT_EQ(std::strlen(out), length);
    return std::string(out, length);
}

// Both rule sets split a stored name at '/', '\\' and ':', unlike the input's path, where POSIX
// splits at '/' alone. Clearing bit 7 comes before the split: 0xAF becomes 0x2F, a '/', and only
// "Y" remains. "IN" is the fallback IN.SQ without its ending. The literal with \x1B is broken
// before "C" because a hex escape would take that letter as another digit.
TEST(SafeName, KeepsOnlyAPlainLastPartOfTheStoredName) {
    const struct {
        const char* label;
        std::string stored, expected;
    } cases[] = {
        {"a plain name", "GUIDE.TXT", "GUIDE.TXT"},
        {"a drive", "B:GUIDE.TXT", "GUIDE.TXT"},
        {"a DOS path", "\\DOCS\\..\\GUIDE.TXT", "GUIDE.TXT"},
        {"a path that climbs", "../../etc/passwd", "passwd"},
        {"an absolute path", "/etc/cron.d/job", "job"},
        {"bit 7 of letters, as CP/M sets it", "G\xD5ID\xC5.T\xD8T", "GUIDE.TXT"},
        {"bit 7 that makes a separator", "X\xAFY", "Y"},
        {"control bytes and DEL", "A\x01\tB\x7F\x1B" "C", "ABC"},
        {"blanks and dots at both ends", " ..hidden. . ", "hidden"},
        {"blanks and dots inside", "MY FILE.OLD.TXT", "MY FILE.OLD.TXT"},
        {"a control byte between dots", ".\x01.", "IN"},
        {"nothing left", "", "IN"},
        {"only dots", "..", "IN"},
        {"only a path", "DIR/", "IN"},
        {"a path to dots", "A/..", "IN"},
    };
    for (int rules : both_rules)
        for (const auto& c : cases)
            EXPECT_EQ(safe(c.stored, rules), c.expected) << c.label << ", " << rules_name(rules);
}

// On Windows " <.> " first loses its angle brackets, and the " . " left over is trimmed to
// nothing, so the fallback answers. Trimming first would have left the dot between the brackets
// standing.
TEST(SafeName, WindowsDropsTheCharactersItsNamesCannotHold) {
    const struct {
        const char* label;
        std::string stored, on_posix, on_windows;
    } cases[] = {
        {"each of them", "A<B>C\"D|E?F*G.TXT", "A<B>C\"D|E?F*G.TXT", "ABCDEFG.TXT"},
        {"only they", "?*", "?*", "IN"},
        {"dropped before the trim", " <.> ", "<.>", "IN"},
        {"after the last separator only", "A?/B", "B", "B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe(c.stored, SQ_NAMES_POSIX), c.on_posix) << c.label;
        EXPECT_EQ(safe(c.stored, SQ_NAMES_WINDOWS), c.on_windows) << c.label;
    }
}

// The comparison ignores case and takes only what stands before the first dot, without blanks at
// its end, so "CON .TXT" counts as CON. That part must match in full: COM1 is a device, COM10 is
// not.
TEST(SafeName, WindowsDeviceNamesGetAnUnderscore) {
    const struct {
        std::string stored, on_windows;
    } cases[] = {
        {"CON", "_CON"}, {"con.txt", "_con.txt"}, {"Nul", "_Nul"}, {"PRN.TXT.OLD", "_PRN.TXT.OLD"},
        {"aux", "_aux"}, {"COM1", "_COM1"}, {"lpt9.doc", "_lpt9.doc"}, {"CONIN$", "_CONIN$"},
        {"conout$.txt", "_conout$.txt"}, {"CON .TXT", "_CON .TXT"},
        // Names that only look like them.
        {"COM0", "COM0"}, {"COM10", "COM10"}, {"LPT", "LPT"}, {"CONSOLE", "CONSOLE"},
        {"ACON", "ACON"}, {"CONIN", "CONIN"}, {"NUL_.TXT", "NUL_.TXT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe(c.stored, SQ_NAMES_WINDOWS), c.on_windows) << c.stored;
        EXPECT_EQ(safe(c.stored, SQ_NAMES_POSIX), c.stored) << c.stored << " is no device on POSIX";
    }
    EXPECT_EQ(safe("Con.Txt", SQ_NAMES_WINDOWS, "IN.SQ", SQ_NAME_LOWER_CASE), "_con.txt");
    // The path is cut to NUL.SQ, then to NUL, and only then tested, so a fallback cannot bring a
    // device name back in.
    EXPECT_EQ(safe("", SQ_NAMES_WINDOWS, "old\\NUL.SQ"), "_NUL") << "the input's own name too";
}

TEST(SafeName, LowerCaseTurnsOnlyLetters) {
    for (int rules : both_rules) {
        EXPECT_EQ(safe("Read Me-1.TXT", rules, "IN.SQ", SQ_NAME_LOWER_CASE), "read me-1.txt");
        EXPECT_EQ(safe("", rules, "DIR/NOTES.SQ", SQ_NAME_LOWER_CASE), "NOTES")
            << "the input's own name keeps its case";
    }
}

// An ending .SQ in either case is taken off once, provided more than dots stands before it;
// otherwise .out is added, so "..sq" becomes "..sq.out". Slashes at the end of the path are passed
// over, which makes "dir/sub/" give "sub.out". Control bytes go before the ending is judged:
// "\x01.sq" is treated as ".sq".
TEST(SafeName, WithNothingLeftTheInputsPathNamesTheFile) {
    const struct {
        const char* path;
        const char* on_posix;
        const char* on_windows;
    } cases[] = {
        {"NOTES.SQ", "NOTES", "NOTES"},
        {"dir/notes.sQ", "notes", "notes"},
        {"dir/sub/", "sub.out", "sub.out"},
        {"A.TQT", "A.TQT.out", "A.TQT.out"},
        {"stdin", "stdin.out", "stdin.out"},
        {".sq", ".sq.out", ".sq.out"},
        {"..sq", "..sq.out", "..sq.out"},
        {"/", ".out", ".out"},
        {"X.SQ.sq", "X.SQ", "X.SQ"},
        {"old\\DOCS\\NOTES.SQ", "old\\DOCS\\NOTES", "NOTES"},
        {"A:NOTES.SQ", "A:NOTES", "NOTES"},
        {"dir\\", "dir\\.out", "dir.out"},
        // Its control bytes are dropped.
        {"dir/N\x01OTES\t.SQ", "NOTES", "NOTES"},
        {"A\x7F.sq", "A", "A"},
        {"\x1B", ".out", ".out"},
        {"\x01.sq", ".sq.out", ".sq.out"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safe("", SQ_NAMES_POSIX, c.path), c.on_posix) << c.path;
        EXPECT_EQ(safe("", SQ_NAMES_WINDOWS, c.path), c.on_windows) << c.path;
    }
}

TEST(SafeName, WithNothingLeftAndNoPathThereIsNoName) {
    // Starts as "x" so that the check of out[0] proves an empty string was written, not just a 0
    // returned.
    char out[8] = "x";
    EXPECT_EQ(sq_safe_name_of(reinterpret_cast<const unsigned char*>(".."), 2, nullptr, SQ_NAMES_POSIX, 0, out,
                              sizeof out),
              0u);
    EXPECT_EQ(out[0], 0);
}

TEST(SafeName, AStoredNameOfAnyLengthIsRead) {
    std::string very_long(100000, 'N');
    for (int rules : both_rules) {
        // The limit of 4096 applies to the last part, not to the stored name: the 100000 bytes
        // before the slash do not count against it.
        EXPECT_EQ(safe(very_long + "/SHORT", rules), "SHORT");
        EXPECT_EQ(safe(very_long, rules).size(), 4096u) << "a last part no file system takes is kept 4096 bytes far";
    }
}

// A last part that no file system takes still gives a name that follows the
// rule and fits SQ_SAFE_NAME_MAX, a "_" in front and all.
TEST(SafeName, AnInputsPathOfAnyLengthGivesANameThatFits) {
    // The .out is counted within the 4096 bytes, so 4092 of the path's name remain. In the second
    // row the .SQ lies beyond the bytes kept, so it is not seen as an ending and .out is added.
    // The underscore of a device name comes on top, which makes 4097, and the buffer needs one
    // more for the 0.
    const std::string very_long(5000, 'x');
    const struct {
        int rules;
        std::string path;
        size_t length;
        const char *begins, *ends;
    } cases[] = {
        {SQ_NAMES_POSIX, "dir/" + very_long, 4096, "xxx", "xxx.out"},
        {SQ_NAMES_POSIX, very_long + ".SQ", 4096, "xxx", "xxx.out"},
        {SQ_NAMES_WINDOWS, "CON." + very_long, 4097, "_CON.xxx", "xxx.out"},
    };
    for (const auto& c : cases) {
        std::string name = safe("", c.rules, c.path.c_str());
        EXPECT_EQ(name.size(), c.length);
        EXPECT_TRUE(name.starts_with(c.begins)) << name.substr(0, 10);
        EXPECT_TRUE(name.ends_with(c.ends)) << name.substr(name.size() - 10);
    }
}

TEST(SafeName, ANameIsCutToItsRoomAsSnprintfCutsIt) {
    const unsigned char* guide = reinterpret_cast<const unsigned char*>("GUIDE.TXT");
    const struct {
        int rules;
        size_t room;
        const char* written;
    } cases[] = {
        {SQ_NAMES_POSIX, 10, "GUIDE.TXT"},
        {SQ_NAMES_POSIX, 9, "GUIDE.TX"},
        {SQ_NAMES_POSIX, 1, ""},
    };
    for (const auto& c : cases) {
        // Larger than any room in the table, so out[c.room] is a valid byte that shows a write
        // past the limit.
        char out[16];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(sq_safe_name_of(guide, 9, "IN.SQ", c.rules, 0, out, c.room), 9u) << c.room;
        EXPECT_STREQ(out, c.written) << c.room;
        EXPECT_EQ(out[c.room], 'x') << "nothing written past the room of " << c.room;
    }
    char untouched = 'x';
    EXPECT_EQ(sq_safe_name_of(guide, 9, "IN.SQ", SQ_NAMES_POSIX, 0, &untouched, 0), 9u);
    EXPECT_EQ(untouched, 'x') << "a room of 0 is not written";
    // The underscore belongs to the name before it is cut: "_NUL" has length 4, and a room of 3
    // holds "_N" and the 0.
    char device[3];
    EXPECT_EQ(sq_safe_name_of(reinterpret_cast<const unsigned char*>("NUL"), 3, "IN.SQ", SQ_NAMES_WINDOWS, 0, device,
                              sizeof device),
              4u);
    EXPECT_STREQ(device, "_N");
}

// The decoder's stored name, as far as the header has been read.
TEST(SafeName, OfTheDecodersStoredNameAsFarAsItIsRead) {
    BYTES file = SQUEEZED_FILE("..\\DOCS\\GUIDE.TXT", {{LEAF('a'), LEAF(256)}}, {0x02});
    sq_decoder* decoder = sq_decoder_new();
    ASSERT_NE(decoder, nullptr);
    char out[SQ_SAFE_NAME_MAX];
    const struct {
        size_t bytes; // of the file given to the decoder
        const char* name;
    } cases[] = {
        {4, "IN"},       // the magic and the checksum
        {4 + 7, "DOCS"}, // "..\DOCS"
        {4 + 8, "IN"},   // "..\DOCS\"
        {4 + 10, "GU"},
        {file.size(), "GUIDE.TXT"},
    };
    for (const auto& c : cases) {
        // Without the reset, each case would go on from where the last one stopped instead of
        // reading the header from its first byte.
        sq_decoder_reset(decoder);
        // The status is ignored because most cases stop inside the header on purpose; with no room
        // for output, only the name read so far matters.
        sq_decode(decoder, file.data(), c.bytes, nullptr, nullptr, 0, nullptr);
        sq_safe_name(decoder, "IN.SQ", SQ_NAMES_POSIX, 0, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.bytes << " bytes";
    }
    sq_decoder_free(decoder);
}

} // namespace
