// Libraries through the face: what is one, the fields and the made name of an
// entry, the dates of entries, and the kinds of members.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <string>

#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

// A directory entry written byte by byte: status, name, index, length.
BYTES entry_of(uint8_t status, const char (&name)[12], uint16_t index, uint16_t length) {
    // The name must be a literal of exactly 11 characters and its closing zero; one of another
    // length does not compile. The fields after the length (CRC, dates, times, pad count) stay 0,
    // which is an entry with no CRC and no date recorded.
    BYTES entry(SQ_LBR_ENTRY_SIZE, 0);
    entry[0] = status;
    std::copy(name, name + 11, entry.begin() + 1);
    // Low byte first, as in the length below: index 1 is stored as 01 00.
    entry[12] = uint8_t(index), entry[13] = uint8_t(index >> 8);
    entry[14] = uint8_t(length), entry[15] = uint8_t(length >> 8);
    return entry;
}

// Fills with zeros up to the size. A size below that of the bytes would cut them instead.
BYTES padded_to(BYTES bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

TEST(LbrRecognise, ByTheFirstEntryAndTheFileSize) {
    // With the directory's own entry that makes 41, one more than ten sectors hold, so the
    // eleventh is needed and has three entries to spare.
    LBR_LAYOUT forty;
    for (int i = 0; i < 40; ++i) forty.members.push_back({std::to_string(i), {uint8_t(i)}});
    BYTES attributes = entry_of(0x00, "           ", 0, 1);
    // A blank with bit 7 set is 0xA0; the name must still count as blank, since that bit is an
    // attribute and no part of the character.
    for (int i = 1; i <= 11; ++i) attributes[size_t(i)] |= 0x80;
    // The past-the-end cases lie just under a limit: three sectors need 384 bytes and the file has
    // 383. The file of 31 bytes is one short of an entry, so it is no library at all, while 100
    // bytes hold the entry but not its sector.
    struct {
        const char* label;
        BYTES file;
        int expected;
        unsigned sectors;
    } cases[] = {
        {"a library of one member", BUILD_LBR({{{"A.TXT", {'a'}}}}), SQ_LBR_LIBRARY, 1},
        {"forty members: 41 entries in 11 sectors", BUILD_LBR(forty), SQ_LBR_LIBRARY, 11},
        {"a directory alone, the whole file", padded_to(entry_of(0x00, "           ", 0, 2), 256), SQ_LBR_LIBRARY, 2},
        {"a blank name with attribute bits", padded_to(attributes, 128), SQ_LBR_LIBRARY, 1},
        {"a squeezed file", SQUEEZE(REPEATED('x', 300), "X.TXT"), SQ_LBR_NOT_LIBRARY, 0},
        {"a first entry deleted", padded_to(entry_of(0xFE, "           ", 0, 1), 128), SQ_LBR_NOT_LIBRARY, 0},
        {"a first entry unused", padded_to(entry_of(0xFF, "           ", 0, 1), 128), SQ_LBR_NOT_LIBRARY, 0},
        {"a first entry of status 0x01", padded_to(entry_of(0x01, "           ", 0, 1), 128), SQ_LBR_NOT_LIBRARY, 0},
        {"a first entry with a name", padded_to(entry_of(0x00, "A       TXT", 0, 1), 128), SQ_LBR_NOT_LIBRARY, 0},
        {"a first entry at sector 1", padded_to(entry_of(0x00, "           ", 1, 1), 256), SQ_LBR_NOT_LIBRARY, 0},
        {"a directory of no sector", padded_to(entry_of(0x00, "           ", 0, 0), 128), SQ_LBR_NOT_LIBRARY, 0},
        {"a directory longer than the file", padded_to(entry_of(0x00, "           ", 0, 3), 383),
         SQ_LBR_DIRECTORY_PAST_END, 3},
        {"a file shorter than a sector", padded_to(entry_of(0x00, "           ", 0, 1), 100),
         SQ_LBR_DIRECTORY_PAST_END, 1},
        {"a file shorter than an entry", BYTES(31, 0x20), SQ_LBR_NOT_LIBRARY, 0},
        {"an empty file", {}, SQ_LBR_NOT_LIBRARY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // No case expects 12345 sectors, so finding it afterwards shows that a file which is no
        // library left the structure alone. A directory past the end does fill it in, so that a
        // caller can tell how much was called for.
        sq_lbr_directory directory{12345, 0, 0, 0};
        EXPECT_EQ(sq_lbr_recognise(c.file.data(), c.file.size(), c.file.size(), &directory), c.expected);
        EXPECT_EQ(directory.sectors, c.expected == SQ_LBR_NOT_LIBRARY ? 12345 : c.sectors);
        // The remaining fields have been given values only for the two other verdicts.
        if (c.expected == SQ_LBR_NOT_LIBRARY) continue;
        EXPECT_EQ(directory.entries, 4 * c.sectors);
        EXPECT_EQ(directory.bytes, 128 * c.sectors);
        // The directory is optional: a null pointer gives the same verdict.
        EXPECT_EQ(sq_lbr_recognise(c.file.data(), c.file.size(), c.file.size(), nullptr), c.expected);
    }
}

// Every field of one entry, from bytes written by hand.
TEST(LbrEntry, ReadsEveryFieldLittleEndian) {
    // Index 0x1234 is stored as 34 12, and changed day 8047 as 6F 1F. The T of the extension
    // carries an attribute bit, which must stay in the stored name and be gone from the made one.
    const BYTES bytes = {0x00, 'R', 'E', 'A', 'D', 'M', 'E', ' ', ' ', 'T' | 0x80, 'X', 'T', 0x34, 0x12,
                         0x03, 0x00, 0xC3, 0x31, 0x01, 0x00, 0x6F, 0x1F, 0x00, 0x60, 0x3D, 0xB8, 0x05,
                         0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    sq_lbr_entry entry;
    // The file ends exactly where the member does: three sectors from 0x1234 on end at 0x1237. All
    // 384 bytes are present, then, and no problem is reported; a file a byte shorter would no
    // longer hold the member.
    sq_lbr_read_entry(bytes.data(), 7, 0x1237 * 128, &entry);
    EXPECT_EQ(entry.number, 7u);
    EXPECT_EQ(entry.status, 0u);
    EXPECT_EQ(entry.state, SQ_LBR_ACTIVE);
    EXPECT_EQ(BYTES(entry.stored_name, entry.stored_name + 11), BYTES(bytes.begin() + 1, bytes.begin() + 12));
    EXPECT_EQ(std::string(entry.name, entry.name_length), "README.TXT");
    // The made name is closed with a zero as well as counted.
    EXPECT_EQ(entry.name[entry.name_length], 0);
    EXPECT_EQ(entry.index, 0x1234u);
    EXPECT_EQ(entry.length, 3u);
    EXPECT_EQ(entry.crc, 0x31C3u);
    EXPECT_EQ(entry.created, 1u);
    EXPECT_EQ(entry.changed, 8047u); // 2000-01-12
    EXPECT_EQ(entry.created_time, 0x6000u);
    EXPECT_EQ(entry.changed_time, 0xB83Du); // 23:01:58
    EXPECT_EQ(entry.pad, 5u);
    // Asserted first because the date fields mean something only when the entry is dated. They
    // hold the change date and time, not those of creation, which is day 1 at 12:00.
    ASSERT_EQ(entry.dated, 1);
    EXPECT_EQ(entry.date.year, 2000);
    EXPECT_EQ(entry.date.month, 1);
    EXPECT_EQ(entry.date.day, 12);
    EXPECT_EQ(entry.date.hour, 23);
    EXPECT_EQ(entry.date.minute, 1);
    EXPECT_EQ(entry.date.second, 58);
    EXPECT_EQ(entry.offset, 0x1234u * 128);
    EXPECT_EQ(entry.stored, 384u);
    // The stored size less the pad count: 384 - 5.
    EXPECT_EQ(entry.size, 379u);
    EXPECT_EQ(entry.present, 384u);
    EXPECT_EQ(entry.problems, 0u);
}

// The made name keeps what was stored apart from attribute bits and trailing blanks, with a dot
// put in when the extension is not blank. Making it fit for a file system is left to
// sq_safe_name_of: "..\...X:Y" is made as it stands and comes out as "Y". Deleted entries still
// have their names.
TEST(LbrEntry, StatusesAndMadeNames) {
    struct {
        uint8_t status;
        const char* stored; // 11 bytes; '~' stands for 'X' with bit 7 set
        int state;
        std::string made;
        const char* safe;   // sq_safe_name_of the made name, LIB.LBR the fallback path
    } cases[] = {
        {0x00, "README  TXT", SQ_LBR_ACTIVE, "README.TXT", "README.TXT"},
        {0x00, "MAKEFILE   ", SQ_LBR_ACTIVE, "MAKEFILE", "MAKEFILE"},
        {0x00, "~~~~~~~~~~~", SQ_LBR_ACTIVE, "XXXXXXXX.XXX", "XXXXXXXX.XXX"},
        {0x00, " A B    C  ", SQ_LBR_ACTIVE, "A B.C", "A B.C"},
        {0x00, "readme  txt", SQ_LBR_ACTIVE, "readme.txt", "readme.txt"},
        {0x00, "        TXT", SQ_LBR_ACTIVE, ".TXT", "TXT"},
        {0x00, "           ", SQ_LBR_ACTIVE, "", "LIB.LBR.out"},
        {0x00, "..\\..   X:Y", SQ_LBR_ACTIVE, "..\\...X:Y", "Y"},
        {0xFE, "OLD     TXT", SQ_LBR_DELETED, "OLD.TXT", "OLD.TXT"},
        {0x80, "OLD     TXT", SQ_LBR_DELETED, "OLD.TXT", "OLD.TXT"},
        {0xFF, "           ", SQ_LBR_UNUSED, "", "LIB.LBR.out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        BYTES bytes(SQ_LBR_ENTRY_SIZE, 0);
        bytes[0] = c.status;
        // The attribute bit is set on 'X', giving 0xD8, which the made name must show as a plain
        // X.
        for (int i = 0; i < 11; ++i) bytes[size_t(1 + i)] = c.stored[i] == '~' ? 'X' | 0x80 : uint8_t(c.stored[i]);
        sq_lbr_entry entry;
        sq_lbr_read_entry(bytes.data(), 1, 1 << 20, &entry);
        EXPECT_EQ(entry.state, c.state);
        EXPECT_EQ(entry.status, c.status);
        EXPECT_EQ(std::string(entry.name, entry.name_length), c.made);
        char safe[SQ_SAFE_NAME_MAX];
        // The library's path is there for a name with nothing in it: the blank entry becomes
        // LIB.LBR.out, without the directory part of the path.
        sq_safe_name_of(reinterpret_cast<const unsigned char*>(entry.name), entry.name_length, "dir/LIB.LBR",
                        SQ_NAMES_POSIX, 0, safe, sizeof safe);
        EXPECT_STREQ(safe, c.safe);
    }
}

// A name byte 0 stays in the made name, which its length says; the safe name
// drops it as a control byte.
TEST(LbrEntry, AZeroInTheNameStaysInTheMadeName) {
    BYTES bytes = entry_of(0x00, "AB CD   TXT", 1, 1);
    // Byte 0 is the status, so byte 3 is the third character of the name, the blank between AB and
    // CD.
    bytes[3] = 0;
    sq_lbr_entry entry;
    sq_lbr_read_entry(bytes.data(), 1, 1 << 20, &entry);
    // The length 9 is passed for the expected string too; without it the string would end at the
    // zero and hold just "AB".
    EXPECT_EQ(std::string(entry.name, entry.name_length), std::string("AB\0CD.TXT", 9));
    char safe[SQ_SAFE_NAME_MAX];
    sq_safe_name_of(reinterpret_cast<const unsigned char*>(entry.name), entry.name_length, nullptr, SQ_NAMES_POSIX,
                    0, safe, sizeof safe);
    EXPECT_STREQ(safe, "ABCD.TXT");
}

// A nonzero change day wins over the creation day and brings its own time with it. When that time
// is not one a clock shows, the entry has no date, even with a good creation date beside it:
// created 1, changed 2 at hour 24 gives none. The days count from January 1st 1978 as 1, so 365 is
// December 31st and February 28th 1980 is 730 + 31 + 28 = 789.
TEST(LbrDate, ChangeDateOverCreationDateWithItsTime) {
    const uint16_t noon = DOS_TIME(12, 30, 44), evening = DOS_TIME(23, 59, 58);
    struct {
        const char* label;
        uint16_t created, changed, created_time, changed_time;
        int dated;
        sq_date_stamp expected;
    } cases[] = {
        {"no date", 0, 0, noon, evening, 0, {}},
        {"day 1, created only", 1, 0, noon, evening, 1, {1978, 1, 1, 12, 30, 44}},
        {"changed after creation", 1, 365, noon, evening, 1, {1978, 12, 31, 23, 59, 58}},
        {"changed only", 0, 366, noon, evening, 1, {1979, 1, 1, 23, 59, 58}},
        {"February 28th of a leap year", 789, 0, 0, 0, 1, {1980, 2, 28, 0, 0, 0}},
        {"February 29th of 2000", 8095, 0, noon, 0, 1, {2000, 2, 29, 12, 30, 44}},
        {"the last day a word counts", 65535, 0, 0, 0, 1, {2157, 6, 5, 0, 0, 0}},
        {"a change time that no clock shows", 1, 2, noon, DOS_TIME(24, 0, 0), 0, {}},
        {"a minute that no clock shows", 1, 0, uint16_t(60 << 5), 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LBR_LAYOUT layout{{{"A", {'a'}}}};
        layout.members[0].created = {c.created, c.created_time};
        layout.members[0].changed = {c.changed, c.changed_time};
        BYTES file = BUILD_LBR(layout);
        sq_lbr_entry entry;
        // Entry 0 is the directory's own, 32 bytes long; the member's entry follows it.
        sq_lbr_read_entry(file.data() + 32, 1, file.size(), &entry);
        EXPECT_EQ(entry.dated, c.dated);
        const sq_date_stamp& d = entry.date;
        // The cases without a date expect zeros: the reader clears the date even though the entry
        // was not initialized here.
        EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
                  (std::vector<int>{c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                    c.expected.minute, c.expected.second}));
    }
}

// Every day a word counts, against the builder's own count of days.
TEST(LbrDate, EveryDayRoundTrips) {
    // Compared with a second count of days made the other way, from the date to the number, so
    // that a slip in a leap year shows at its first day.
    for (unsigned days = 1; days <= 65535; ++days) {
        sq_date_stamp stamp{};
        ASSERT_EQ(sq_lbr_date(days, 0, &stamp), 1) << days;
        ASSERT_EQ(LBR_DAYS(stamp.year, stamp.month, stamp.day), days) << days;
    }
    // Day 0 means no date and 65536 is more than a word holds; both are refused and the stamp is
    // left as it was.
    sq_date_stamp untouched{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(sq_lbr_date(0, 0, &untouched), 0);
    EXPECT_EQ(sq_lbr_date(65536, 0, &untouched), 0);
    EXPECT_EQ(untouched.year, 1);
}

// The order of the two bytes matters: FF 76 is stored, not squeezed. Bytes after the second make
// no difference, and anything unknown or too short counts as stored.
TEST(LbrMemberKind, ByTheFirstTwoBytes) {
    struct {
        BYTES first;
        sq_member_kind kind;
        const char* text;
    } cases[] = {
        {{0x76, 0xFF, 0x00}, SQ_MEMBER_SQUEEZED, "squeezed"},
        {{0x76, 0xFE}, SQ_MEMBER_CRUNCHED, "crunched"},
        {{0x76, 0xFD, 0x12, 0x34}, SQ_MEMBER_LZH, "LZH"},
        {{0x76, 0xFC}, SQ_MEMBER_STORED, "stored"},
        {{0xFF, 0x76}, SQ_MEMBER_STORED, "stored"},
        {{0x76}, SQ_MEMBER_STORED, "stored"},
        {{}, SQ_MEMBER_STORED, "stored"},
    };
    for (const auto& c : cases) {
        // The empty case may pass a null pointer with size 0, which must be taken as a member of
        // no bytes.
        EXPECT_EQ(sq_member_kind_of(c.first.data(), c.first.size()), c.kind) << c.first.size();
        EXPECT_STREQ(sq_member_kind_text(c.kind), c.text);
    }
    // The text function takes any number, so a value that is no kind gets a text of its own
    // instead of a null pointer.
    EXPECT_STREQ(sq_member_kind_text(4), "unknown kind");
    const unsigned char magic[] = {0x76, 0xFF};
    EXPECT_EQ(sq_member_kind_of(magic, 1), SQ_MEMBER_STORED); // the second byte is not at hand
}

} // namespace
