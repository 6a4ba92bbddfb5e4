// The line scan of the reader: the LF and refused bytes of a 64-byte word, with its plain twin.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos_text.h"

// One 64-byte word of the buffer: its LF bits, and the bits of the bytes the plain path
// refuses: NUL, Ctrl-Z, and a CR whose next byte is no LF.
struct WordBits {
    uint64_t lf;
    uint64_t refused;
};

// Byte by byte: the meaning of word_bits, compiled in every build so a test holds the fast
// form to it. p[64] is read: the byte after the word decides a CR in its last place.
inline WordBits word_bits_plain(const char* p) {
    WordBits bits = {0, 0};
    for (int i = 0; i < 64; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        if (p[i] == '\n') bits.lf |= bit;
        if (p[i] == '\0' || p[i] == ctrl_z || (p[i] == '\r' && p[i + 1] != '\n')) {
            bits.refused |= bit;
        }
    }
    return bits;
}

#if defined(__SSE2__)
// Sixteen bytes a step, each compared also with the byte after it: a CR is refused unless an
// LF follows. The refused bytes are located only in a word that holds one.
inline WordBits word_bits_sse2(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eot = _mm_set1_epi8(ctrl_z);
    uint64_t lf_bits = 0;
    __m128i refused[4];
    __m128i any = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + 1));
        const __m128i lone_cr =
            _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
        refused[i] = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(here, _mm_setzero_si128()), _mm_cmpeq_epi8(here, eot)),
            lone_cr);
        any = _mm_or_si128(any, refused[i]);
        const int lf_mask = _mm_movemask_epi8(_mm_cmpeq_epi8(here, lf));
        lf_bits |= static_cast<uint64_t>(static_cast<uint16_t>(lf_mask)) << (16 * i);
    }
    uint64_t refused_bits = 0;
    if (_mm_movemask_epi8(any) != 0) {
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            const int mask = _mm_movemask_epi8(refused[i]);
            refused_bits |= static_cast<uint64_t>(static_cast<uint16_t>(mask)) << (16 * i);
        }
    }
    return {lf_bits, refused_bits};
}

inline WordBits word_bits(const char* p) { return word_bits_sse2(p); }
#else
inline WordBits word_bits(const char* p) { return word_bits_plain(p); }
#endif
