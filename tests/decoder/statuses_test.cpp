// Every status of the face, where each stops, and what a decoder says about
// the file: the header's fields, the checksum's verdict, the run byte. Files
// made by hand from the format show each case.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/decoder/decode_runs.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

using decoder_ptr = std::unique_ptr<sq_decoder, void (*)(sq_decoder*)>;
decoder_ptr new_decoder() { return {sq_decoder_new(), sq_decoder_free}; }

// A = 0, B = 10, end = 11 (the first bit in bit 0).
const std::vector<NODE> ab_tree = {{LEAF('A'), 1}, {LEAF('B'), LEAF(256)}};
// The header of a file with ab_tree and the name "N": 4 + 2 + 2 + 8 bytes.
constexpr size_t ab_header = 16;

TEST(Statuses, EachStopsRightAfterTheByteThatShowsIt) {
    const BYTES good = SQUEEZED_FILE("N", ab_tree, {0b00110001, 0xEE}); // B A A (end), then padding
    const struct {
        const char* label;
        BYTES file;
        int status;
        const char* bytes;
        size_t taken;
        sq_part part;
    } cases[] = {
        {"an empty file", {}, SQ_NOT_SQUEEZED, "", 0, SQ_PART_MAGIC},
        {"one byte of the magic", {0x76}, SQ_NOT_SQUEEZED, "", 1, SQ_PART_MAGIC},
        {"the magic in the other byte order", {0xFF, 0x76, 0, 0, 0}, SQ_NOT_SQUEEZED, "", 2, SQ_PART_MAGIC},
        {"the magic alone", {0x76, 0xFF}, SQ_SHORT_HEADER, "", 2, SQ_PART_CHECKSUM},
        {"cut in the name", {0x76, 0xFF, 0, 0, 'N', 'A'}, SQ_SHORT_HEADER, "", 6, SQ_PART_NAME},
        {"cut in the node count", {0x76, 0xFF, 0, 0, 0, 1}, SQ_SHORT_HEADER, "", 6, SQ_PART_NODE_COUNT},
        {"node count -1", {0x76, 0xFF, 0, 0, 0, 0xFF, 0xFF, 9, 9}, SQ_BAD_TREE_SIZE, "", 7, SQ_PART_NODE_COUNT},
        {"node count 257", {0x76, 0xFF, 0, 0, 0, 0x01, 0x01, 9, 9}, SQ_BAD_TREE_SIZE, "", 7, SQ_PART_NODE_COUNT},
        {"a child 256", SQUEEZED_FILE("N", {{LEAF('A'), 256}, {0, 0}}, {0}), SQ_BAD_TREE, "", 12, SQ_PART_TREE},
        {"cut in the tree", BYTES(good.begin(), good.begin() + 13), SQ_SHORT_HEADER, "", 13, SQ_PART_TREE},
        {"the header and no data", BYTES(good.begin(), good.begin() + ab_header), SQ_SHORT_DATA, "", ab_header,
         SQ_PART_DATA},
        {"cut inside a code", SQUEEZED_FILE("N", ab_tree, {0b10000000}), SQ_SHORT_DATA, "AAAAAAA", ab_header + 1,
         SQ_PART_DATA},
        {"padding after the end code", good, SQ_END, "BAA", ab_header + 1, SQ_PART_AFTER_END},
        {"no tree: the first bit ends the data", SQUEEZED_FILE("", 0, {}, {0x5A, 1}), SQ_END, "", 8,
         SQ_PART_AFTER_END},
        {"the end code as a run count", SQUEEZE_FOLDED({'A', 0x90}, "R"), SQ_END_IN_RUN, "A", 0, SQ_PART_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const sq_settings& settings : {program_settings(), table_at_once(1)}) {
            decoder_ptr decoder = new_decoder();
            size_t size = c.file.size();
            decoded got = decode_in_pieces(c.file, settings, [size] { return size; }, [] { return 64; }, decoder.get());
            EXPECT_EQ(got.status, c.status) << sq_status_text(got.status);
            EXPECT_EQ(std::string(got.bytes.begin(), got.bytes.end()), c.bytes);
            if (c.taken > 0) EXPECT_EQ(got.taken, c.taken);
            else EXPECT_EQ(got.taken, c.file.size()) << "the end code's byte is the last";
            EXPECT_EQ(sq_decoder_part(decoder.get()), c.part);
            // Every later call says the same, and takes and gives nothing.
            size_t used = 9, given = 9;
            uint8_t room[4];
            EXPECT_EQ(sq_decode(decoder.get(), c.file.data(), c.file.size(), &used, room, sizeof room, &given),
                      c.status == SQ_NEED_INPUT ? SQ_NEED_INPUT : c.status);
            EXPECT_EQ(used + given, 0u);
            EXPECT_EQ(sq_finish(decoder.get()), c.status);
        }
    }
}

TEST(Statuses, AResetMakesTheDecoderNewWithItsSettings) {
    decoder_ptr decoder = new_decoder();
    sq_settings settings = table_at_once(2);
    sq_set_settings(decoder.get(), &settings);
    const BYTES bad = SQUEEZED_FILE("BAD", {{300, 0}}, {0});
    EXPECT_EQ(decode_whole(bad, settings).status, SQ_BAD_TREE);
    decode_in_pieces(bad, settings, [] { return 100; }, [] { return 100; }, decoder.get());
    sq_decoder_reset(decoder.get());
    EXPECT_EQ(sq_decoder_part(decoder.get()), SQ_PART_MAGIC);
    sq_settings kept;
    sq_get_settings(decoder.get(), &kept);
    EXPECT_EQ(kept.walks, 2u);
    const BYTES good = SQUEEZE(RANDOM_BYTES(5000, 2, 9), "GOOD");
    EXPECT_EQ(decode_in_pieces(good, settings, [] { return 100; }, [] { return 100; }, decoder.get()),
              decode_whole(good, settings));
}

TEST(Statuses, ARoomOfNothingReadsTheHeaderAlone) {
    const BYTES file = SQUEEZE(RANDOM_BYTES(3000, 5, 30), "HEADER.TXT");
    decoder_ptr decoder = new_decoder();
    size_t used = 0, given = 0;
    ASSERT_EQ(sq_decode(decoder.get(), file.data(), file.size(), &used, nullptr, 0, &given), SQ_NEED_ROOM);
    EXPECT_EQ(sq_decoder_part(decoder.get()), SQ_PART_DATA);
    EXPECT_EQ(used, 4 + 11 + 2 + 4 * size_t(sq_node_count(decoder.get())));
    EXPECT_EQ(given, 0u);
    char name[SQ_SAFE_NAME_MAX];
    EXPECT_EQ(sq_safe_name(decoder.get(), nullptr, SQ_NAMES_POSIX, 0, name, sizeof name), 10u);
    EXPECT_STREQ(name, "HEADER.TXT");
}

TEST(Statuses, FinishWaitsForBytesStillOwed) {
    const BYTES file = SQUEEZE(REPEATED('x', 200), "RUN");
    decoder_ptr decoder = new_decoder();
    uint8_t room[1];
    size_t used = 0, given = 0;
    ASSERT_EQ(sq_decode(decoder.get(), file.data(), file.size(), &used, room, 1, &given), SQ_NEED_ROOM);
    EXPECT_EQ(used, file.size()) << "every coded byte is taken; copies are owed";
    EXPECT_EQ(sq_finish(decoder.get()), SQ_NEED_ROOM);
    size_t restored = given;
    sq_status status;
    while ((status = sq_decode(decoder.get(), nullptr, 0, &used, room, 1, &given)) == SQ_NEED_ROOM) restored += given;
    EXPECT_EQ(status, SQ_END);
    EXPECT_EQ(restored + given, 200u);
    EXPECT_EQ(sq_finish(decoder.get()), SQ_END);
}

TEST(Statuses, TheHeaderFieldsAndTheChecksum) {
    const BYTES data = RANDOM_BYTES(4000, 8, 50);
    uint16_t sum = 0;
    for (uint8_t byte : data) sum = uint16_t(sum + byte);
    std::string long_name(1000, 'L');
    const BYTES file = SQUEEZE(data, long_name + "/LAST");
    BYTES wrong = file;
    wrong[2] ^= 1;
    decoder_ptr decoder = new_decoder();
    std::vector<uint8_t> out(data.size());
    size_t used, given;
    ASSERT_EQ(sq_restore(decoder.get(), file.data(), file.size(), &used, out.data(), out.size(), &given), SQ_END)
        << "room for exactly the restored bytes";
    EXPECT_EQ(given, data.size());
    EXPECT_EQ(sq_stored_checksum(decoder.get()), sum);
    EXPECT_EQ(sq_restored_checksum(decoder.get()), sum);
    EXPECT_TRUE(sq_checksum_ok(decoder.get()));
    size_t kept;
    uint64_t length;
    const unsigned char* name = sq_stored_name(decoder.get(), &kept, &length);
    EXPECT_EQ(kept, size_t(SQ_STORED_NAME_KEPT));
    EXPECT_EQ(length, 1005u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), kept), long_name.substr(0, kept));
    EXPECT_EQ(sq_run_byte(decoder.get()), data.back());
    ASSERT_EQ(sq_restore(decoder.get(), wrong.data(), wrong.size(), &used, out.data(), out.size(), &given), SQ_END);
    EXPECT_FALSE(sq_checksum_ok(decoder.get()));
    EXPECT_EQ(sq_restore(decoder.get(), file.data(), file.size(), &used, out.data(), out.size() - 1, &given),
              SQ_NEED_ROOM) << "a byte too little room";
}

TEST(Statuses, ARecordInTheCallersMemory) {
    EXPECT_LE(sq_decoder_size(), SQ_DECODER_SIZE);
    alignas(SQ_DECODER_ALIGN) static unsigned char memory[SQ_DECODER_SIZE + SQ_DECODER_ALIGN];
    EXPECT_EQ(sq_decoder_init(nullptr, SQ_DECODER_SIZE), nullptr);
    EXPECT_EQ(sq_decoder_init(memory, sq_decoder_size() - 1), nullptr) << "too small";
    EXPECT_EQ(sq_decoder_init(memory + 1, SQ_DECODER_SIZE), nullptr) << "not aligned";
    sq_decoder* decoder = sq_decoder_init(memory, SQ_DECODER_SIZE);
    ASSERT_EQ(static_cast<void*>(decoder), static_cast<void*>(memory));
    const BYTES file = SQUEEZE(RANDOM_BYTES(20000, 4, 100), "MINE");
    EXPECT_EQ(decode_in_pieces(file, program_settings(), [] { return 999; }, [] { return 777; }, decoder),
              decode_whole(file, program_settings()));
}

TEST(Statuses, SettingsOutOfRangeAreBroughtIntoIt) {
    decoder_ptr decoder = new_decoder();
    sq_settings settings = program_settings();
    settings.walks = 0;
    settings.smallest_piece_bytes = 0;
    sq_set_settings(decoder.get(), &settings);
    sq_get_settings(decoder.get(), &settings);
    EXPECT_EQ(settings.walks, 1u);
    EXPECT_EQ(settings.smallest_piece_bytes, 1u);
    settings.walks = 99;
    sq_set_settings(decoder.get(), &settings);
    sq_get_settings(decoder.get(), &settings);
    EXPECT_EQ(settings.walks, 6u);
}

TEST(Statuses, TextsAndVersion) {
    for (int status = -6; status <= 2; ++status) EXPECT_STRNE(sq_status_text(status), "unknown status") << status;
    EXPECT_STREQ(sq_status_text(SQ_BAD_TREE), "invalid decode tree");
    EXPECT_STREQ(sq_status_text(7), "unknown status");
    EXPECT_STREQ(sq_version(), SQDECODE_VERSION_STRING);
    EXPECT_EQ(sq_version_number(), unsigned(SQDECODE_VERSION_NUMBER));
}

} // namespace
