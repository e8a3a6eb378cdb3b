// The table of the records' fields that the worker reads (page_fields.h):
// every offset, size and kind is the compiler's.
#include "web/wasm/page_fields.h"

#include <sqdecode.h>

#include <type_traits>

namespace {

// Builds a constant table that tells a reader outside C++ how the sq_ records lie in memory. Each
// RECORD row gives a record's size, and the FIELD rows after it give the kind and offset of its
// fields; kind_of picks the kind from the declared type, and page_fields hands out the finished
// table. The table is worked out at compile time, so a changed record layout carries through on
// the next build.
template <typename T>
constexpr bool readable = std::is_same_v<T, sq_date_stamp> || std::is_array_v<T> || sizeof(T) == 4 || sizeof(T) == 8;

template <typename T>
constexpr uint32_t kind_of() {
    // Stops the build when a listed field has a type with no kind, such as a 2-byte integer.
    static_assert(readable<T>, "a field the worker can read");
    // The stamp and array tests come before the size test, or an 8-byte array would be taken for a
    // number. Signedness is kept only for 4-byte fields.
    if constexpr (std::is_same_v<T, sq_date_stamp>) return PAGE_DATE_STAMP;
    else if constexpr (std::is_array_v<T>) return PAGE_BYTES;
    else if constexpr (sizeof(T) == 8) return PAGE_UNSIGNED_64;
    else if constexpr (std::is_signed_v<T>) return PAGE_SIGNED_32;
    else return PAGE_UNSIGNED_32;
}

// The last value is a size here but an offset in FIELD, so the kind must be looked at first.
#define RECORD(record, type) page_field{#record, PAGE_RECORD_SIZE, sizeof(type)}
// The name is joined from the short record name and the field, as in entry.crc.
#define FIELD(record, type, field)                                                                                   \
    page_field{#record "." #field, kind_of<decltype(type::field)>(), offsetof(type, field)}

constexpr page_field fields[] = {
    RECORD(stamp, sq_date_stamp),
    RECORD(cleaner, sq_text_cleaner),
    RECORD(directory, sq_lbr_directory),
    FIELD(directory, sq_lbr_directory, sectors),
    FIELD(directory, sq_lbr_directory, entries),
    FIELD(directory, sq_lbr_directory, bytes),
    FIELD(directory, sq_lbr_directory, crc),
    RECORD(entry, sq_lbr_entry),
    FIELD(entry, sq_lbr_entry, number),
    FIELD(entry, sq_lbr_entry, state),
    FIELD(entry, sq_lbr_entry, name),
    FIELD(entry, sq_lbr_entry, name_length),
    FIELD(entry, sq_lbr_entry, index),
    FIELD(entry, sq_lbr_entry, length),
    FIELD(entry, sq_lbr_entry, crc),
    FIELD(entry, sq_lbr_entry, pad),
    FIELD(entry, sq_lbr_entry, dated),
    FIELD(entry, sq_lbr_entry, date),
    FIELD(entry, sq_lbr_entry, offset),
    FIELD(entry, sq_lbr_entry, stored),
    FIELD(entry, sq_lbr_entry, size),
    FIELD(entry, sq_lbr_entry, present),
    FIELD(entry, sq_lbr_entry, problems),
    RECORD(extent, sq_lbr_extent),
    FIELD(extent, sq_lbr_extent, entry),
    FIELD(extent, sq_lbr_extent, index),
    FIELD(extent, sq_lbr_extent, length),
    FIELD(extent, sq_lbr_extent, with),
};

} // namespace

// The count is in rows, records and fields together, and count must point to writable storage.
const page_field* page_fields(size_t* count) {
    *count = sizeof fields / sizeof fields[0];
    // The table has static storage, so the pointer stays valid and the caller frees nothing.
    return fields;
}
