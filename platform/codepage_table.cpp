// The code-page twins' shared part: code page names, the table of byte forms, ASCII runs.
#include "platform/codepage_table.h"

#include "platform/codepage.h"

#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

std::string code_page_digits(const std::string& name) {
    std::string number = name;
    for (const char* prefix : {"cp", "ibm", "windows-"}) {
        const size_t n = std::strlen(prefix);
        if (strncasecmp(name.c_str(), prefix, n) == 0) number = name.substr(n);
    }
    const bool digits = !number.empty() && number.size() <= 5 &&
                        std::all_of(number.begin(), number.end(),
                                    [](char ch) { return ch >= '0' && ch <= '9'; });
    return digits ? number : std::string();
}

namespace {

constexpr uint64_t high_bits = 0x8080808080808080u;

// Sixty-four bytes a step where the machine has SSE2, else four words, as most output is
// ASCII through and through.
bool is_ascii(std::string_view text) {
    const char* p = text.data();
    size_t n = text.size();
#if defined(__SSE2__)
    for (; n >= 64; p += 64, n -= 64) {
        const auto* v = reinterpret_cast<const __m128i*>(p);
        __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                   _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
        if (_mm_movemask_epi8(any) != 0) return false;
    }
#endif
    for (; n >= 32; p += 32, n -= 32) {
        uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & high_bits) return false;
    }
    return std::none_of(p, p + n, [](char ch) { return ch & 0x80; });
}

}  // namespace

bool ByteForms::is_identity() const {
    for (size_t i = 0x80; i < 256; ++i) {
        if (length[i] != 1 || static_cast<unsigned char>(form[i][0]) != i) return false;
    }
    return true;
}

std::string_view ByteForms::show(std::string_view text, std::vector<char>& shown) const {
    if (is_ascii(text)) return text;
    // Each form is copied whole and the end moved by its length: one copy of a fixed size.
    if (shown.size() < text.size() * form_size) shown.resize(text.size() * form_size);
    char* out = shown.data();
    for (char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        std::memcpy(out, form[byte], form_size);
        out += length[byte];
    }
    return {shown.data(), static_cast<size_t>(out - shown.data())};
}

bool codepage_converts(Platform& entry) { return codepage_table(entry).active; }

std::string_view codepage_to_terminal(Platform& entry, std::string_view text) {
    CodePageTable& c = codepage_table(entry);
    if (!c.active) return text;
    return c.forms.show(text, c.shown);
}

int codepage_typed_end(Platform& entry) { return codepage_table(entry).pending.end(); }
