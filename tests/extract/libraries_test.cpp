// CP/M libraries, made by the project's library builder: recognised by
// their content, each active member restored (squeezed) or written as it is
// stored, in the directory's order, dated and checked; -l and -t over them;
// members chosen by -m, put into folders of their own; damaged libraries; a
// library on a pipe; a whole library squeezed as one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/extract/extract_fixtures.h"
#include "tests/extract/extract_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

using FILES = std::map<std::string, BYTES>;

// The text ends with two 0x1A bytes, the CP/M end mark and its padding. They stay in what the
// tests expect, since no run here gives --text: 10 bytes of the first line, 19 of the second and
// the 2 marks make the 31 that the table of -l shows.
const BYTES GUIDE = AS_BYTES("A guide,\r\nin lines of CP/M.\r\n\x1A\x1A");
// Text and 900 further bytes make 906, a member large enough to come out smaller when squeezed
// (624 bytes in the table), where GUIDE grows.
const BYTES NOTES = JOINED(AS_BYTES("notes "), RANDOM_BYTES(900, 12, 20));
const BYTES PROGRAM = RANDOM_BYTES(700, 5);
// Only the two leading bytes matter here: they are the signature of a crunched file, and 0x76 0xFD
// below that of an LZH one. What follows need not decode, because the program writes such members
// as they are stored.
const BYTES CRUNCHED = JOINED({0x76, 0xFE}, RANDOM_BYTES(40, 6));
const BYTES COMPRESSED = JOINED({0x76, 0xFD}, RANDOM_BYTES(50, 7));

// The day goes in as a count of days, the time in DOS form. DOS time counts in steps of two
// seconds, so the seconds given must be even, or the times compared later would not match.
LBR_DATE DATE(int year, int month, int day, int hour, int minute, int second) {
    return {LBR_DAYS(year, month, day), DOS_TIME(hour, minute, second)};
}

// A squeezed member with a date stamp of its own, one without, stored ones
// (one under a name with CP/M's attributes in bit 7), a crunched and an LZH
// one, a deleted entry, and unused ones.
LBR_LAYOUT GOOD_LIBRARY() {
    // The order of the members counts twice: the expected messages follow it, and
    // ListAndTestEveryMember reaches PROG.COM by its index 2.
    LBR_LAYOUT layout;
    // The date stamp inside the squeezed data (1986) differs from the creation date in the
    // directory (1985), so the file's time shows which of the two was taken.
    LBR_MEMBER stamped{.name = "GUIDE.TQT",
                       .data = STAMPED(SQUEEZE(GUIDE, "GUIDE.TXT"), DOS_DATE_OF(1986, 3, 14), DOS_TIME_OF(12, 30, 58)),
                       .created = DATE(1985, 1, 2, 10, 0, 0)};
    // Without a stamp and without a change date, the creation date is the last one left to use.
    LBR_MEMBER plain{.name = "NOTES.TQT", .data = SQUEEZE(NOTES, "notes.txt"),
                     .created = DATE(1984, 6, 1, 9, 15, 30)};
    // It has both dates, a year apart, so that a program taking the creation date would be found
    // out.
    LBR_MEMBER program{.name = "PROG.COM", .data = PROGRAM, .created = DATE(1983, 1, 1, 0, 0, 0),
                       .changed = DATE(1983, 12, 31, 23, 59, 58)};
    // A deleted member keeps its entry and its data in the library but must show up nowhere: not
    // in the messages, the files or the counts, which is why seven members give "6 restored".
    LBR_MEMBER gone{.name = "GONE.TXT", .data = AS_BYTES("deleted"), .status = 0xFE};
    // This member and the two after it have no dates, so -l shows a dash for them.
    LBR_MEMBER crunched{.name = "OLD.CZM", .data = CRUNCHED};
    LBR_MEMBER lzh{.name = "TEXT.YZT", .data = COMPRESSED};
    LBR_MEMBER attributes{.name = "READ.ME", .data = AS_BYTES("read me\r\n")};
    // The name is given in its stored form so that single bytes can be changed. The program has to
    // clear bit 7 again, as the tests expect plain READ.ME in messages, in file names and in
    // matches with -m.
    attributes.stored_name = LBR_NAME_OF("READ.ME");
    (*attributes.stored_name)[1] |= 0x80;
    (*attributes.stored_name)[9] |= 0x80;
    layout.members = {stamped, plain, program, gone, crunched, lzh, attributes};
    // Twelve entries are more than the seven members and the directory's own entry need, so the
    // rest stay unused and must be passed over. At four entries to a sector the directory takes
    // three sectors.
    layout.entries = 12;
    return layout;
}

// The scratch directory holds the library (or libraries) and out/.
struct LIBRARY_DIRECTORY : SCRATCH_DIRECTORY {
    // The folder exists before each run, so FILES_IN("out") works even when the run writes
    // nothing; on a missing folder the iterator would throw. It also means that NAMES() has "out"
    // in it.
    LIBRARY_DIRECTORY() { fs::create_directory(FULL_NAME("out")); }
    // Keys are paths relative to the folder, such as "two/B.TXT". Folders themselves are left out,
    // so an empty folder gives an empty map.
    FILES FILES_IN(const std::string& folder) const {
        FILES files;
        for (const auto& entry : fs::recursive_directory_iterator(FULL_NAME(folder)))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), FULL_NAME(folder)).string()] = READ_FILE(entry.path());
        return files;
    }
};

std::string OUT(const std::string& name) { return IN_DIRECTORY("out", name); }

// The line that -v prints for one member. `member` is the name in the library and `name` the one
// written, which differ for squeezed members. RESTORED("READ.ME", "READ.ME", 9, false) gives
// "LIB.LBR(READ.ME) -> out/READ.ME: 9 bytes, as stored" on POSIX.
std::string RESTORED(const std::string& member, const std::string& name, size_t bytes, bool squeezed = true) {
    return "LIB.LBR(" + member + ") -> " + OUT(name) + ": " + std::to_string(bytes) + " bytes, " +
           (squeezed ? "checksum ok" : "as stored") + "\n";
}

TEST(Libraries, EachActiveMemberIsRestoredOrWrittenAsStored) {
    LIBRARY_DIRECTORY directory;
    directory.PUT("LIB.LBR", BUILD_LBR(GOOD_LIBRARY()));
    // Crunched and LZH members count as restored, and each has its warning right after its own
    // line. Those warnings alone make the status 2, as nothing failed.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-v", "-d", "out", "LIB.LBR"}), "",
                   RESTORED("GUIDE.TQT", "GUIDE.TXT", GUIDE.size()) +
                       RESTORED("NOTES.TQT", "notes.txt", NOTES.size()) +
                       RESTORED("PROG.COM", "PROG.COM", PROGRAM.size(), false) +
                       RESTORED("OLD.CZM", "OLD.CZM", CRUNCHED.size(), false) +
                       PROBLEM_LINE("LIB.LBR(OLD.CZM)", "crunched member, not restored; written as stored") +
                       RESTORED("TEXT.YZT", "TEXT.YZT", COMPRESSED.size(), false) +
                       PROBLEM_LINE("LIB.LBR(TEXT.YZT)", "LZH member, not restored; written as stored") +
                       RESTORED("READ.ME", "READ.ME", 9, false) + "sqextract: 6 restored, 0 skipped, 0 failed\n",
                   2);
    EXPECT_EQ(directory.FILES_IN("out"), (FILES{{"GUIDE.TXT", GUIDE},
                                                {"notes.txt", NOTES},
                                                {"PROG.COM", PROGRAM},
                                                {"OLD.CZM", CRUNCHED},
                                                {"TEXT.YZT", COMPRESSED},
                                                {"READ.ME", AS_BYTES("read me\r\n")}}));
    // The date stamp dates a restored file; else the member's change date,
    // or its creation date when no change is recorded.
    EXPECT_EQ(MODIFIED(directory.FULL_NAME("out/GUIDE.TXT")), LOCAL_TIME(1986, 3, 14, 12, 30, 58));
    // NOTES.TQT has no stamp and no change date, PROG.COM no stamp but both other dates: the two
    // fallbacks, one after the other.
    EXPECT_EQ(MODIFIED(directory.FULL_NAME("out/notes.txt")), LOCAL_TIME(1984, 6, 1, 9, 15, 30));
    EXPECT_EQ(MODIFIED(directory.FULL_NAME("out/PROG.COM")), LOCAL_TIME(1983, 12, 31, 23, 59, 58));
    fs::remove_all(directory.FULL_NAME("out"));
    // -q silences both warnings but the status stays 2, and -L puts the names in lower case. The
    // folder was removed first, so that no name of the first run is left, and the run makes it
    // again.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-qL", "-d", "out", "LIB.LBR"}), "", "", 2);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : directory.FILES_IN("out")) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"guide.txt", "notes.txt", "old.czm", "prog.com", "read.me", "text.yzt"}));
}

TEST(Libraries, ListAndTestEveryMember) {
    LIBRARY_DIRECTORY directory;
    LBR_LAYOUT layout = GOOD_LIBRARY();
    // A false CRC for PROG.COM, a stored member: only the library's CRC can show damage there, as
    // it has no checksum of its own.
    layout.members[2].crc = 0x1234;
    directory.PUT("LIB.LBR", BUILD_LBR(layout));
    // The same squeezed data as the member, but as a file by itself: its row has no CRC and no
    // date, because both come from the library's directory.
    directory.PUT("NOTES.TQT", SQUEEZE(NOTES, "notes.txt"));
    // The ratio is the part saved: 1 - 624/906 is 31.1%, and GUIDE, 31 bytes packed into 126,
    // gives -306.5%. The total is taken from the sums, 1 - 2177/2646 = 17.7%, not from the mean of
    // the rows. The column widths follow the longest entries, so a changed name or size can move
    // the whole table.
    EXPECT_EXTRACT(
        RUN_SQEXTRACT(directory, {"-l", "LIB.LBR", "NOTES.TQT"}),
        "packed  restored    ratio  kind      crc  check  date        time      name       input\n"
        "   126        31  -306.5%  squeezed  ok   ok     1986-03-14  12:30:58  GUIDE.TXT  LIB.LBR(GUIDE.TQT)\n"
        "   624       906    31.1%  squeezed  ok   ok     1984-06-01  09:15:30  notes.txt  LIB.LBR(NOTES.TQT)\n"
        "   700       700     0.0%  stored    bad  -      1983-12-31  23:59:58  PROG.COM   LIB.LBR(PROG.COM)\n"
        "    42        42     0.0%  crunched  ok   -      -                     OLD.CZM    LIB.LBR(OLD.CZM)\n"
        "    52        52     0.0%  LZH       ok   -      -                     TEXT.YZT   LIB.LBR(TEXT.YZT)\n"
        "     9         9     0.0%  stored    ok   -      -                     READ.ME    LIB.LBR(READ.ME)\n"
        "   624       906    31.1%  squeezed  -    ok     -                     notes.txt  NOTES.TQT\n"
        "  2177      2646    17.7%                                              7 files\n",
        PROBLEM_LINE("LIB.LBR(PROG.COM)", "CRC mismatch"), 1);
    // A crunched or LZH member whose CRC is right is OK and gets its warning too, so it is among
    // the 5 tested. The one failure makes the status 1, which goes before the 2 of the warnings.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-tv", "LIB.LBR"}), "",
                   "LIB.LBR(GUIDE.TQT): OK\nLIB.LBR(NOTES.TQT): OK\n" +
                       PROBLEM_LINE("LIB.LBR(PROG.COM)", "CRC mismatch") + "LIB.LBR(OLD.CZM): OK\n" +
                       PROBLEM_LINE("LIB.LBR(OLD.CZM)", "crunched member, not restored") + "LIB.LBR(TEXT.YZT): OK\n" +
                       PROBLEM_LINE("LIB.LBR(TEXT.YZT)", "LZH member, not restored") + "LIB.LBR(READ.ME): OK\n" +
                       "sqextract: 5 tested, 0 skipped, 1 failed\n",
                   1);
    // Neither -l nor -t may leave a file behind, in the directory or in out/.
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"LIB.LBR", "NOTES.TQT", "out"}));
    EXPECT_EQ(directory.FILES_IN("out"), FILES{});
}

// Three members of one, two and three sectors, laid from sector 1 on: A at
// 1, B at 2-3, C at 4-6; the file is 7 sectors.
const BYTES A_TEXT = AS_BYTES("the text of A");
// One byte repeated, so that any foreign bytes laid over it show. 200 bytes fill one sector of 128
// and 72 bytes of the next.
const BYTES B_DATA = REPEATED('b', 200);
// 300 bytes take three sectors, of which the last 84 bytes are padding. A cut must go deeper than
// that to lose data.
const BYTES C_DATA = RANDOM_BYTES(300, 3);

// The damage cases reach these by index (0 is A, 1 is B, 2 is C) and count on the sectors given
// above. Sector 0 is the directory: three members and its own entry fill its four places.
LBR_LAYOUT THREE_MEMBERS() {
    LBR_LAYOUT layout;
    layout.members = {{.name = "A.TQT", .data = SQUEEZE(A_TEXT, "A.TXT")},
                      {.name = "B.TXT", .data = B_DATA},
                      {.name = "C.BIN", .data = C_DATA}};
    return layout;
}

// `count` must not be more than the size, as nothing checks it.
BYTES FIRST(const BYTES& bytes, size_t count) { return BYTES(bytes.begin(), bytes.begin() + ptrdiff_t(count)); }

// One way to damage THREE_MEMBERS and what the program makes of it, without and with
// --keep-broken.
struct DAMAGE_CASE {
    const char* label;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*damage)(LBR_LAYOUT&);
    std::string err;
    int status;
    FILES files;
    // Empty means that the messages are those in `err`, so a case whose messages vanish with
    // --keep-broken cannot be written this way.
    std::string kept_err = ""; // with --keep-broken, when it differs
    FILES kept = {};           // and the files it keeps beside the others
};

TEST(Libraries, DamagedLibrariesAreReadAsFarAsTheyGo) {
    const FILES all = {{"A.TXT", A_TEXT}, {"B.TXT", B_DATA}, {"C.BIN", C_DATA}};
    const FILES a_and_b = {{"A.TXT", A_TEXT}, {"B.TXT", B_DATA}};
    // Shared by the cases where the file ends too early. With --keep-broken the count of bytes
    // kept follows it.
    const std::string past_end = "member runs past the end of the library";
    // Damage to one member costs that member only, with status 1; a wrong CRC of the directory is
    // a warning, status 2. Cut short: the file ends at 896 - 200 = 696 and C starts at 4 * 128 =
    // 512, so 184 bytes are left. Cut at 138: A has 10 bytes, too few for its header, so nothing
    // of it is kept, while B and C are kept empty. C at sector 3 covers the second half of B,
    // which then reads as 128 of its own bytes and the first 72 of C.
    const DAMAGE_CASE cases[] = {
        {"a good library", [](LBR_LAYOUT&) {}, "", 0, all},
        {"no CRC recorded", [](LBR_LAYOUT& l) { l.record_crcs = false; }, "", 0, all},
        {"members in another order, with gaps",
         [](LBR_LAYOUT& l) { l.order = {2, 0, 1}, l.members[0].gap_before = 3, l.members[2].gap_before = 1; }, "", 0,
         all},
        {"a directory past the end of the file", [](LBR_LAYOUT& l) { l.directory_sectors = 8; },
         PROBLEM_LINE("LIB.LBR", "library directory runs past the end of the file"), 1, {}},
        {"the directory's CRC wrong", [](LBR_LAYOUT& l) { l.directory_crc = 0x1234; },
         PROBLEM_LINE("LIB.LBR", "directory CRC mismatch"), 2, all},
        {"a member's CRC wrong", [](LBR_LAYOUT& l) { l.members[2].crc = 0x1234; },
         PROBLEM_LINE("LIB.LBR(C.BIN)", "CRC mismatch"), 1, a_and_b,
         PROBLEM_LINE("LIB.LBR(C.BIN)", "CRC mismatch; 300 bytes kept as " + OUT("C.BIN")), {{"C.BIN", C_DATA}}},
        {"the last member cut short", [](LBR_LAYOUT& l) { l.cut_to = 7 * 128 - 200; },
         PROBLEM_LINE("LIB.LBR(C.BIN)", past_end), 1, a_and_b,
         PROBLEM_LINE("LIB.LBR(C.BIN)", past_end + "; 184 bytes kept as " + OUT("C.BIN")),
         {{"C.BIN", FIRST(C_DATA, 184)}}},
        {"a member beyond the end", [](LBR_LAYOUT& l) { l.members[2].index = 40, l.cut_to = 7 * 128; },
         PROBLEM_LINE("LIB.LBR(C.BIN)", past_end), 1, a_and_b,
         PROBLEM_LINE("LIB.LBR(C.BIN)", past_end + "; 0 bytes kept as " + OUT("C.BIN")), {{"C.BIN", {}}}},
        {"a squeezed member cut in its header", [](LBR_LAYOUT& l) { l.cut_to = 128 + 10; },
         PROBLEM_LINE("LIB.LBR(A.TQT)", past_end) + PROBLEM_LINE("LIB.LBR(B.TXT)", past_end) +
             PROBLEM_LINE("LIB.LBR(C.BIN)", past_end),
         1, {}, PROBLEM_LINE("LIB.LBR(A.TQT)", past_end) +
                    PROBLEM_LINE("LIB.LBR(B.TXT)", past_end + "; 0 bytes kept as " + OUT("B.TXT")) +
                    PROBLEM_LINE("LIB.LBR(C.BIN)", past_end + "; 0 bytes kept as " + OUT("C.BIN")),
         {{"B.TXT", {}}, {"C.BIN", {}}}},
        {"a pad count above 127", [](LBR_LAYOUT& l) { l.members[1].pad = 200; },
         PROBLEM_LINE("LIB.LBR(B.TXT)", "invalid pad count"), 1, {{"A.TXT", A_TEXT}, {"C.BIN", C_DATA}}},
        {"C laid over the second sector of B", [](LBR_LAYOUT& l) { l.members[2].index = 3; },
         PROBLEM_LINE("LIB.LBR(B.TXT)", "overlaps LIB.LBR(C.BIN); read as it lies") +
             PROBLEM_LINE("LIB.LBR(B.TXT)", "CRC mismatch") +
             PROBLEM_LINE("LIB.LBR(C.BIN)", "overlaps LIB.LBR(B.TXT); read as it lies"),
         1, {{"A.TXT", A_TEXT}, {"C.BIN", C_DATA}},
         PROBLEM_LINE("LIB.LBR(B.TXT)", "overlaps LIB.LBR(C.BIN); read as it lies") +
             PROBLEM_LINE("LIB.LBR(B.TXT)", "CRC mismatch; 200 bytes kept as " + OUT("B.TXT")) +
             PROBLEM_LINE("LIB.LBR(C.BIN)", "overlaps LIB.LBR(B.TXT); read as it lies"),
         {{"B.TXT", JOINED(REPEATED('b', 128), FIRST(C_DATA, 72))}}},
        {"deleted entries, one of a status of no meaning",
         [](LBR_LAYOUT& l) { l.members[0].status = 0xFE, l.members[2].status = 0x42; }, "", 0, {{"B.TXT", B_DATA}}},
        {"thousands of entries, one beyond the end",
         [](LBR_LAYOUT& l) {
             // 3000 entries at four to a sector make a directory of 750 sectors, so A, B and C
             // start at sector 750 in place of 1.
             l.entries = 3000;
             // No index is given to the other members, which are laid one after another; this one
             // is put far away.
             l.members.push_back({.name = "FAR.TXT", .data = AS_BYTES("far"), .index = 60000});
             // The file ends right after the six sectors of A, B and C. Without the cut it would
             // reach as far as FAR.TXT, and nothing would be wrong with it.
             l.cut_to = (750 + 6) * 128;
         },
         PROBLEM_LINE("LIB.LBR(FAR.TXT)", past_end), 1, all,
         PROBLEM_LINE("LIB.LBR(FAR.TXT)", past_end + "; 0 bytes kept as " + OUT("FAR.TXT")), {{"FAR.TXT", {}}}},
    };
    // Each case runs twice on a fresh library and directory, so what one run kept cannot pass for
    // the work of the next.
    for (const DAMAGE_CASE& c : cases)
        for (bool keep : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (keep ? ", --keep-broken" : ""));
            LIBRARY_DIRECTORY directory;
            LBR_LAYOUT layout = THREE_MEMBERS();
            // The damage is done to the layout and not to the finished bytes, so it has to come
            // before BUILD_LBR.
            c.damage(layout);
            directory.PUT("LIB.LBR", BUILD_LBR(layout));
            std::vector<std::string> arguments = {"-d", "out", "LIB.LBR"};
            if (keep) arguments.push_back("--keep-broken");
            FILES files = c.files;
            // insert leaves a name that is already there as it is, so `kept` can only add files to
            // `files`, not change one.
            if (keep) files.insert(c.kept.begin(), c.kept.end());
            EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "", keep && !c.kept_err.empty() ? c.kept_err : c.err,
                           c.status);
            // Without --keep-broken this also proves that a member that failed left no partial
            // file.
            EXPECT_EQ(directory.FILES_IN("out"), files);
            // Nothing may be left beside the library, such as a temporary file.
            EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"LIB.LBR", "out"}));
        }
}

TEST(Libraries, MembersChosenByPatterns) {
    LIBRARY_DIRECTORY directory;
    directory.PUT("LIB.LBR", BUILD_LBR(GOOD_LIBRARY()));
    // Patterns match without regard to case, against the name in the library and not the restored
    // one: "*.TXT" finds nothing, though GUIDE.TQT restores to GUIDE.TXT, and GONE.TXT is deleted.
    // "[!gnp]*.*" drops GUIDE, NOTES and PROG. Several patterns add up, and choosing no member at
    // all is no error. The cases also go through the ways to write the option: -m with a space, -m
    // joined to its pattern, and --member=.
    const struct {
        std::vector<std::string> patterns;
        std::vector<std::string> members;
        int status; // 2: crunched and LZH members, whose warnings -q leaves out
    } cases[] = {
        {{"-m", "*.tqt"}, {"GUIDE.TQT", "NOTES.TQT"}, 0},
        {{"--member=p*", "-m", "?ead.m[a-f]"}, {"PROG.COM", "READ.ME"}, 0},
        {{"-m[!gnp]*.*"}, {"OLD.CZM", "TEXT.YZT", "READ.ME"}, 2},
        {{"-m", "GONE.TXT", "-m", "*.TXT"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patterns[0]);
        std::vector<std::string> arguments = {"-t", "-v", "-q", "LIB.LBR"};
        // The patterns come after the FILE, so options must be taken there too.
        arguments.insert(arguments.end(), c.patterns.begin(), c.patterns.end());
        std::string err;
        for (const std::string& member : c.members) err += "LIB.LBR(" + member + "): OK\n";
        // The summary comes only with more than one member, so the case that matches nothing
        // expects no output at all.
        if (c.members.size() > 1)
            err += "sqextract: " + std::to_string(c.members.size()) + " tested, 0 skipped, 0 failed\n";
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "", err, c.status);
    }
}

// Two libraries that hold members of the same names: into DIR, the second
// one's are skipped, each with a warning that names where the name came
// from; each into a folder of its own, both are there. A library whose name
// has no .lbr gets a folder of its name and ".d".
TEST(Libraries, IntoFoldersNamedAfterTheirLibraries) {
    LIBRARY_DIRECTORY directory;
    LBR_LAYOUT second = THREE_MEMBERS();
    // A different B in the second library, so that the contents of B.TXT tell which library it
    // came from.
    second.members[1].data = AS_BYTES("another B");
    directory.PUT("ONE.LBR", BUILD_LBR(THREE_MEMBERS()));
    directory.PUT("two.lbr", BUILD_LBR(second));
    directory.PUT("ARCHIVE", BUILD_LBR(THREE_MEMBERS()));
    const FILES one = {{"A.TXT", A_TEXT}, {"B.TXT", B_DATA}, {"C.BIN", C_DATA}};
    std::string err;
    for (const char* member : {"A.TQT", "B.TXT", "C.BIN"}) {
        // The warning names the file that is in the way, A.TXT, but the member on both sides by
        // its name in the library, A.TQT.
        std::string name = std::string(member) == "A.TQT" ? "A.TXT" : member;
        err += PROBLEM_LINE(std::string("two.lbr(") + member + ")",
                            OUT(name) + " was restored from ONE.LBR(" + member + ") in this run, not replaced");
    }
    // -f replaces files that were there before the run, not those the run itself restored. The
    // first library therefore wins, and the skips make the status 2.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-f", "-d", "out", "ONE.LBR", "two.lbr"}), "", err, 2);
    EXPECT_EQ(directory.FILES_IN("out"), one);
    fs::remove_all(directory.FULL_NAME("out"));
    // No clash is left, so there are no warnings and the status is 0. The ending is taken off
    // ONE.LBR and two.lbr alike, whatever its case.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--into-folders", "-d", "out", "ONE.LBR", "two.lbr", "ARCHIVE"}), "", "",
                   0);
    FILES expected;
    for (const char* folder : {"ONE", "two", "ARCHIVE.d"})
        for (const auto& [name, bytes] : one) expected[std::string(folder) + "/" + name] = bytes;
    // This replaces the B_DATA that the loop put in for all three folders.
    expected["two/B.TXT"] = AS_BYTES("another B");
    EXPECT_EQ(directory.FILES_IN("out"), expected);
}

// A library that comes as a stream is read into a temporary file first: the
// same members, the same messages.
TEST(Libraries, ALibraryOnAPipe) {
    LIBRARY_DIRECTORY directory;
    LBR_LAYOUT layout = THREE_MEMBERS();
    // A failure in the middle: B.TXT must be reported and left out, while C.BIN after it is still
    // restored.
    layout.members[1].crc = 0x1234;
    RUN_OPTIONS piped;
    piped.standard_input = AS_TEXT(BUILD_LBR(layout));
    std::vector<std::string> names = {"-"};
    // /dev/stdin reaches the same pipe through a name, so the program has to see that the file is
    // a pipe and cannot go by "-" alone.
    if (RUNS_HERE(FOR_HOSTS::POSIX, "a library as a named pipe", "/dev/stdin")) names.push_back("/dev/stdin");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Messages call "-" stdin, but show a named pipe as it was given.
        std::string shown = name == "-" ? "stdin" : name;
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "out", name}, piped), "",
                       PROBLEM_LINE(shown + "(B.TXT)", "CRC mismatch"), 1);
        EXPECT_EQ(directory.FILES_IN("out"), (FILES{{"A.TXT", A_TEXT}, {"C.BIN", C_DATA}}));
        // Removed so that the next name starts without the files of this one; -d makes the folder
        // again.
        fs::remove_all(directory.FULL_NAME("out"));
    }
    // 100 bytes are less than the one sector of the directory, yet enough to be recognised as a
    // library, so the error is about the directory and not about an unknown kind of file.
    piped.standard_input = AS_TEXT(FIRST(BUILD_LBR(layout), 100));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-t", "-"}, piped), "",
                   PROBLEM_LINE("stdin", "library directory runs past the end of the file"), 1);
}

// A whole library squeezed as one file (.LQR) restores to the library, which
// a second run opens.
TEST(Libraries, AWholeLibrarySqueezed) {
    LIBRARY_DIRECTORY directory;
    const BYTES library = BUILD_LBR(THREE_MEMBERS());
    directory.PUT("LIB.LQR", SQUEEZE(library, "LIB.LBR"));
    // One run takes off one layer only: the library restored from LIB.LQR is written as a file,
    // and its members are not opened.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "out", "LIB.LQR"}), "", "", 0);
    EXPECT_EQ(directory.FILES_IN("out"), (FILES{{"LIB.LBR", library}}));
    // Here the library lies in the folder that its members go to. It has to be there unchanged
    // afterwards, beside them.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "out", "out/LIB.LBR"}), "", "", 0);
    EXPECT_EQ(directory.FILES_IN("out"),
              (FILES{{"LIB.LBR", library}, {"A.TXT", A_TEXT}, {"B.TXT", B_DATA}, {"C.BIN", C_DATA}}));
}

} // namespace
