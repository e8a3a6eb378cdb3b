// The texts of the statuses, in the words that the programs over the library
// show them in, and the library's version.
#include "sqdecode/sqdecode.h"

const char* sq_status_text(int status) {
    switch (status) {
    case SQ_END: return "the end code was decoded";
    case SQ_NEED_INPUT: return "more input is needed";
    case SQ_NEED_ROOM: return "more room is needed";
    case SQ_NOT_SQUEEZED: return "not a squeezed file";
    case SQ_BAD_TREE_SIZE: return "invalid decode tree size";
    case SQ_BAD_TREE: return "invalid decode tree";
    case SQ_END_IN_RUN: return "end code where a run count belongs";
    case SQ_SHORT_HEADER: return "input ends in the header";
    case SQ_SHORT_DATA: return "input ends before the end code";
    }
    return "unknown status";
}

const char* sq_version(void) { return SQDECODE_VERSION_STRING; }

unsigned sq_version_number(void) { return SQDECODE_VERSION_NUMBER; }
