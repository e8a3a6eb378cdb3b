// The checksum's sum. With SSE2 one instruction sums sixteen bytes into two
// counters; elsewhere the compiler adds as many at once as it can. Either way
// only the low 16 bits of the total are kept, so the counters may overflow
// past them.
#include "sqdecode/checksum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sq {

uint16_t add_to_checksum(uint16_t sum, const uint8_t* bytes, size_t count) {
    uint32_t total = sum;
    size_t at = 0;
#if defined(__SSE2__)
    __m128i counters = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; at + 16 <= count; at += 16) {
        __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        counters = _mm_add_epi64(counters, _mm_sad_epu8(sixteen, zero));
    }
    total += uint32_t(_mm_cvtsi128_si32(counters)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(counters, 8)));
#endif
    for (; at < count; ++at) total += bytes[at];
    return uint16_t(total);
}

} // namespace sq
