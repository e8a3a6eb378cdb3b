// The kind of a member by its magic: the squeezed format's 0x76 0xFF, and
// the 0x76 0xFE of crunched and 0x76 0xFD of LZH members beside it.
#include "sqdecode/sqdecode.h"

sq_member_kind sq_member_kind_of(const unsigned char* bytes, size_t length) {
    if (length < 2 || bytes[0] != 0x76) return SQ_MEMBER_STORED;
    switch (bytes[1]) {
    case 0xFF: return SQ_MEMBER_SQUEEZED;
    case 0xFE: return SQ_MEMBER_CRUNCHED;
    case 0xFD: return SQ_MEMBER_LZH;
    }
    return SQ_MEMBER_STORED;
}

const char* sq_member_kind_text(int kind) {
    switch (kind) {
    case SQ_MEMBER_STORED: return "stored";
    case SQ_MEMBER_SQUEEZED: return "squeezed";
    case SQ_MEMBER_CRUNCHED: return "crunched";
    case SQ_MEMBER_LZH: return "LZH";
    }
    return "unknown kind";
}
