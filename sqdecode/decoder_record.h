// The decoder record: everything that the restore of one file needs, in
// memory that the caller owns. Nothing of it lives outside the record, so
// any number of decoders work at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/decode_table.h"
#include "sqdecode/header.h"
#include "sqdecode/plain_walk.h"
#include "sqdecode/sqdecode.h"
#include "sqdecode/table_decoder.h"

struct sq_decoder {
    sq_settings settings;
    sq_status status;      // SQ_NEED_INPUT while the file goes on; SQ_END or an error once it stands
    bool data_started;     // the first call that reached the coded data has chosen its path
    bool table_ready;      // the tables are built, and the table decoder takes what it can
    uint64_t walked;       // the bytes that the plain walk gave before the tables
    uint16_t sum;          // of every byte given
    sq::header_reader header;
    sq::plain_walk walk;
    sq::code_tables code;  // the tree, and the tables built from it
    sq::table_decoder table;
};
