// The header reader. Each word is little-endian and judged once its second
// byte has come: the magic must be 0xFF76; the node count 0 to 256; a child
// of 256 or more names no entry of the tree, which is refused right after
// that word, so the walks never leave the tree. Entry 0 leads to the end code
// on both bits until the file fills it, so a tree of no entries ends the data
// at the first bit. The checksum, the name and the leaves are not judged.
#include "sqdecode/header.h"

#include <cstring>

namespace sq {

namespace {

// Takes the next byte into the word in progress: true once the word is whole.
bool take_word_byte(header_reader& header, uint8_t byte) {
    if (header.word_bytes == 0) {
        header.word = byte;
        header.word_bytes = 1;
        return false;
    }
    header.word = uint16_t(header.word | byte << 8);
    header.word_bytes = 0;
    return true;
}

void take_name(header_reader& header, uint8_t byte) {
    if (byte == 0) {
        header.part = SQ_PART_NODE_COUNT;
        return;
    }
    if (header.name_kept < SQ_STORED_NAME_KEPT) header.name[header.name_kept++] = byte;
    ++header.name_length;
    take_name_byte(header.last_part, byte);
}

sq_status take_node_count(header_reader& header, tree_node* tree) {
    header.node_count = int16_t(header.word);
    if (header.node_count < 0 || header.node_count > max_nodes) return SQ_BAD_TREE_SIZE;
    tree[0] = {int16_t(~end_symbol), int16_t(~end_symbol)};
    header.part = header.node_count == 0 ? SQ_PART_DATA : SQ_PART_TREE;
    return SQ_NEED_INPUT;
}

sq_status take_child(header_reader& header, tree_node* tree) {
    int16_t child = int16_t(header.word);
    tree_node& entry = tree[header.children / 2];
    (header.children % 2 == 0 ? entry.child0 : entry.child1) = child;
    ++header.children;
    if (child >= max_nodes) return SQ_BAD_TREE;
    if (header.children == 2 * header.node_count) header.part = SQ_PART_DATA;
    return SQ_NEED_INPUT;
}

} // namespace

void start_header(header_reader& header, tree_node* tree) {
    header.part = SQ_PART_MAGIC;
    header.word_bytes = 0;
    header.word = 0;
    header.checksum = 0;
    header.node_count = -1;
    header.children = 0;
    header.name_length = 0;
    header.name_kept = 0;
    header.last_part.length = 0;
    std::memset(tree, 0, sizeof(tree_node) * max_nodes);
}

sq_status read_header(header_reader& header, tree_node* tree, const uint8_t*& in, const uint8_t* end) {
    while (in < end && header.part != SQ_PART_DATA) {
        uint8_t byte = *in++;
        if (header.part == SQ_PART_NAME) {
            take_name(header, byte);
            continue;
        }
        if (!take_word_byte(header, byte)) continue;
        sq_status status = SQ_NEED_INPUT;
        switch (header.part) {
        case SQ_PART_MAGIC:
            if (header.word != squeeze_magic) return SQ_NOT_SQUEEZED;
            header.part = SQ_PART_CHECKSUM;
            break;
        case SQ_PART_CHECKSUM:
            header.checksum = header.word;
            header.part = SQ_PART_NAME;
            break;
        case SQ_PART_NODE_COUNT: status = take_node_count(header, tree); break;
        case SQ_PART_TREE: status = take_child(header, tree); break;
        }
        if (status != SQ_NEED_INPUT) return status;
    }
    return SQ_NEED_INPUT;
}

} // namespace sq
