/* page_fields.h -- where the fields of the library's records lie in the
 * WebAssembly module's memory, for the page's worker.
 *
 * The worker hands the face records in the module's memory and reads them
 * back; it finds each field by its name ("entry.size") in this table, which
 * the compiler lays out, so that the worker never counts bytes itself.
 */
#ifndef PAGE_FIELDS_H
#define PAGE_FIELDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How a field is read: the size of the whole record (the field's name is
 * the record's alone), a 32-bit word unsigned or signed, a 64-bit word
 * unsigned, bytes (the worker takes their place), or an sq_date_stamp. */
enum page_field_kind {
    PAGE_RECORD_SIZE = 0,
    PAGE_UNSIGNED_32 = 1,
    PAGE_SIGNED_32 = 2,
    PAGE_UNSIGNED_64 = 3,
    PAGE_BYTES = 4,
    PAGE_DATE_STAMP = 5
};

typedef struct page_field {
    const char *name;  /* "record.field", or "record" for its size */
    uint32_t kind;     /* a page_field_kind */
    uint32_t offset;   /* from the record's first byte; the size for PAGE_RECORD_SIZE */
} page_field;

/* The table, constant, and its length into *count. */
const page_field *page_fields(size_t *count);

#ifdef __cplusplus
}
#endif

#endif /* PAGE_FIELDS_H */
