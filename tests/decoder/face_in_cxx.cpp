// sqdecode.h as a C++ program includes it, compiled with -pedantic and every
// warning an error: its names keep C linkage and its types are C++'s too.
#include <sqdecode.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(&sq_decode), sq_status (*)(sq_decoder*, const unsigned char*, size_t,
                                                                  size_t*, unsigned char*, size_t, size_t*)>);
static_assert(std::is_enum_v<sq_status> && std::is_enum_v<sq_part>);
static_assert(SQ_DECODER_SIZE % SQ_DECODER_ALIGN == 0);
static_assert(sizeof(sq_date_stamp) == 6 * sizeof(int));
