// CRC-16/XMODEM by folding. The bytes are a polynomial, the first byte's top
// bit the highest term, and the CRC is that polynomial times x^16 mod P. A
// block of 16 bytes read in reverse order is the 128-bit polynomial of its
// bytes. Four blocks are held at once, each the sum of its blocks so far; the
// next four blocks come 512 bits later, so each held block A = H x^64 + L is
// folded into H (x^576 mod P) + L (x^512 mod P), two carry-less products of
// 64 by 16 bits, plus its next block: the same remainder mod P, and still
// 128 bits. At the end the four are folded into one by x^128 and x^192, and
// the CRC of that one's 16 bytes, a byte at a time, is the CRC of all. The
// CRC so far goes into the first two bytes, as a register of 16 bits takes it.
#include "sqdecode/crc16_fold.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SQ_CAN_FOLD 1
#endif

namespace sq {

#if SQ_CAN_FOLD

namespace {

// x^k mod P, P the polynomial 0x11021.
constexpr uint64_t power_mod(unsigned k) {
    uint32_t remainder = 1;
    for (unsigned i = 0; i < k; ++i) {
        remainder <<= 1;
        if (remainder & 0x10000) remainder ^= 0x11021;
    }
    return remainder;
}

#define SQ_FOLD_TARGET __attribute__((target("pclmul,ssse3")))

SQ_FOLD_TARGET __m128i reversed(__m128i block) {
    return _mm_shuffle_epi8(block, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

SQ_FOLD_TARGET __m128i block_at(const unsigned char* bytes) {
    return reversed(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// held x^distance, by the constants (x^(distance + 64) mod P, x^distance
// mod P) in the high and low halves.
SQ_FOLD_TARGET __m128i fold(__m128i held, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(held, constants, 0x11), _mm_clmulepi64_si128(held, constants, 0x00));
}

} // namespace

bool can_fold() { return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3"); }

SQ_FOLD_TARGET uint16_t fold_crc(uint16_t crc, const unsigned char* bytes, size_t length,
                                 uint16_t (*finish)(uint16_t, const unsigned char*, size_t)) {
    const __m128i by_512 = _mm_set_epi64x(int64_t(power_mod(576)), int64_t(power_mod(512)));
    const __m128i by_128 = _mm_set_epi64x(int64_t(power_mod(192)), int64_t(power_mod(128)));
    __m128i held[4];
    for (int i = 0; i < 4; ++i) held[i] = block_at(bytes + 16 * i);
    held[0] = _mm_xor_si128(held[0], _mm_set_epi64x(int64_t(uint64_t(crc) << 48), 0));
    for (size_t at = 64; at < length; at += 64)
        for (int i = 0; i < 4; ++i) held[i] = _mm_xor_si128(fold(held[i], by_512), block_at(bytes + at + 16 * i));
    __m128i all = held[0];
    for (int i = 1; i < 4; ++i) all = _mm_xor_si128(fold(all, by_128), held[i]);
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), reversed(all));
    return finish(0, last, sizeof last);
}

#else

bool can_fold() { return false; }

uint16_t fold_crc(uint16_t crc, const unsigned char* bytes, size_t length,
                  uint16_t (*finish)(uint16_t, const unsigned char*, size_t)) {
    return finish(crc, bytes, length);
}

#endif

} // namespace sq
