// The safe form of a stored name, gathered as the name is read: only the part
// after its last separator is kept, without bit 7 and control bytes, so a
// stored name of any length takes little room.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sq {

// A last part longer than any file system takes is kept only this far; such a
// name still cannot be created, and the caller says so.
constexpr size_t name_part_most = 4096;

struct name_part {
    uint16_t length;
    char bytes[name_part_most];
};

void take_name_byte(name_part& part, uint8_t byte);

// The safe name of the part, or of `fallback_path` when nothing of it is
// left, written as the face's sq_safe_name writes it.
size_t finish_safe_name(const name_part& part, const char* fallback_path, int rules, unsigned flags, char* out,
                        size_t out_size);

} // namespace sq
