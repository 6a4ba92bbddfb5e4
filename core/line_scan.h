// The line scan of the reader: the LF and refused bytes of a 64-byte word, with its plain twin;
// LFs counted and letters lowered a block at a time.
#pragma once

#include <cstddef>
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

// The LF bytes of [p, p + size), sixteen a step where SSE2 is there. The 15 bytes after
// size are read too, and must be there.
inline size_t count_lf(const char* p, size_t size) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    size_t count = 0;
    for (size_t i = 0; i < size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lf)));
        if (size - i < 16) mask &= (1u << (size - i)) - 1;
        // A block holds few LFs, if any: one step for each.
        for (; mask != 0; mask &= mask - 1) ++count;
    }
    return count;
#else
    size_t count = 0;
    for (size_t i = 0; i < size; ++i) count += p[i] == '\n';
    return count;
#endif
}

// size bytes of from copied to to with A-Z lowered, sixteen a step where SSE2 is there: the
// bytes up to the next multiple of 16 after size are read from from and written to to too,
// and must be there. from may be to.
inline void copy_lowered(char* to, const char* from, size_t size) {
#if defined(__SSE2__)
    // A byte minus 'A' plus -128 is below -128 + 26 exactly for A-Z, compared signed.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(-128 - 'A'));
    const __m128i letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i case_bit = _mm_set1_epi8(0x20);
    for (size_t i = 0; i < size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(here, shift), letters);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(here, _mm_and_si128(upper, case_bit)));
    }
#else
    for (size_t i = 0; i < size; ++i) to[i] = lower_letter(from[i]);
#endif
}

// size bytes of from copied to to, sixteen a step where SSE2 is there, with the same bytes
// past size as copy_lowered.
inline void copy_blocks(char* to, const char* from, size_t size) {
#if defined(__SSE2__)
    for (size_t i = 0; i < size; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
#else
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
#endif
}

// The length of the longest prefix of [p, p + size) of bytes below 0x80 (ascii_prefix), or of
// printable ASCII and tab (printable_prefix): sixteen bytes a step where SSE2 is there.
inline size_t ascii_prefix(const char* p, size_t size) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int high = _mm_movemask_epi8(here);
        if (high != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#endif
    while (i < size && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

inline bool is_printable_or_tab(char c) { return (c >= 0x20 && c < 0x7f) || c == '\t'; }

inline size_t printable_prefix(const char* p, size_t size) {
    size_t i = 0;
#if defined(__SSE2__)
    // Signed, a byte from 0x80 up is below 0x20 too.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i odd = _mm_andnot_si128(
            _mm_cmpeq_epi8(here, tab),
            _mm_or_si128(_mm_cmplt_epi8(here, space), _mm_cmpeq_epi8(here, del)));
        const int mask = _mm_movemask_epi8(odd);
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < size && is_printable_or_tab(p[i])) ++i;
    return i;
}
