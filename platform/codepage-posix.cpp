// The script's code page on POSIX: iconv, asked once a run for the terminal's form of each byte.
#include <errno.h>
#include <iconv.h>
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/charset.h"
#include "platform/codepage.h"

namespace {

// The longest form of one character kept (UTF-8 needs 4); a character needing more counts
// as one the terminal's set lacks.
constexpr size_t form_size = 4;
// The most bytes of one typed character.
constexpr size_t typed_size = 8;
const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);

// Every byte looked up in a table built at the start of the run, 0x00-0x7F as themselves.
// Two bytes above 0x7F in a row (a frame's line) are looked up as a pair, whose entry holds
// their two forms one after the other, so a pair gives the same text as its two bytes.
struct Conversion {
    bool active = false;
    char form[256][form_size];     // the terminal's bytes for each code page byte
    unsigned char length[256];     // of form; a '?' stands where the terminal's set has none
    uint64_t pair[128 * 128];      // at pair_index: two forms, and in the last byte their length
    bool pairs = false;            // every pair's forms fit in its entry
    char run[128][8 * form_size];  // eight of the same byte above 0x7F: a frame's line
    iconv_t typed = no_iconv;      // the terminal's set to UCS-4: where a typed character ends
    char pending[typed_size];      // the typed bytes of a character not yet complete
    size_t pending_length = 0;
    std::vector<char> shown;  // converted output; only grows, so no call clears it again

    void reset() {
        active = false;
        pending_length = 0;
        if (typed != no_iconv) iconv_close(typed);
        typed = no_iconv;
    }
};

Conversion& conversion() {
    static Conversion c;
    return c;
}

// One character's bytes through cd, from a fresh shift state: the count written to out, 0
// with error set when cd cannot take them (EINVAL: only the start of a character).
size_t convert_one(iconv_t cd, const char* in, size_t in_size, char* out, size_t out_size,
                   int& error) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in);
    char* to = out;
    size_t left = in_size;
    size_t room = out_size;
    error = 0;
    if (iconv(cd, &from, &left, &to, &room) == static_cast<size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &to, &room) == static_cast<size_t>(-1)) {
        error = errno;
        return 0;
    }
    return out_size - room;
}

// Only a character set's name: no "//" suffix or other request iconv would read in it.
bool is_plain_name(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || std::strchr("-_.:", ch);
    });
}

// The ways a DOS code page is written: "437", "cp437" and "IBM437" name the same one.
std::vector<std::string> spellings(const std::string& name) {
    std::vector<std::string> names{name};
    std::string number = name;
    for (const char* prefix : {"cp", "ibm"}) {
        size_t n = std::strlen(prefix);
        if (strncasecmp(name.c_str(), prefix, n) == 0) number = name.substr(n);
    }
    bool digits = !number.empty() && std::all_of(number.begin(), number.end(),
                                                 [](char ch) { return ch >= '0' && ch <= '9'; });
    if (digits) names.insert(names.end(), {"CP" + number, "IBM" + number});
    return names;
}

// A character set's name with letter case and punctuation ignored: "utf8" is "UTF-8".
std::string name_key(const std::string& name) {
    std::string key;
    for (char ch : name) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            key += static_cast<char>(std::toupper(ch));
    }
    return key;
}

// The code page opened towards the terminal's set under the first spelling iconv knows.
iconv_t open_code_page(const std::string& code_page, const std::string& terminal,
                       std::string& found) {
    for (const std::string& name : spellings(code_page)) {
        iconv_t cd = iconv_open(terminal.c_str(), name.c_str());
        if (cd != no_iconv) {
            found = name;
            return cd;
        }
    }
    return no_iconv;
}

// Fills the table; false when a byte is only the start of a character (no single-byte page).
bool fill_forms(Conversion& c, iconv_t to_terminal) {
    for (size_t i = 0; i < 256; ++i) {
        const char byte = static_cast<char>(i);
        if (i < 0x80) {
            c.form[i][0] = byte;
            c.length[i] = 1;
            continue;
        }
        int error = 0;
        c.length[i] = static_cast<unsigned char>(
            convert_one(to_terminal, &byte, 1, c.form[i], form_size, error));
        if (error == EINVAL) return false;
        if (c.length[i] == 0) {
            c.form[i][0] = '?';
            c.length[i] = 1;
        }
    }
    return true;
}

bool is_identity(const Conversion& c) {
    for (size_t i = 0x80; i < 256; ++i) {
        if (c.length[i] != 1 || static_cast<unsigned char>(c.form[i][0]) != i) return false;
    }
    return true;
}

// The code page's byte whose form the typed character is, '?' when there is none. A '?' in
// the table never matches: typed ASCII never comes here.
int stored_byte(const Conversion& c, const char* typed, size_t size) {
    for (size_t i = 0x80; i < 256; ++i) {
        if (c.length[i] == size && std::memcmp(c.form[i], typed, size) == 0) {
            return static_cast<int>(i);
        }
    }
    return '?';
}

// The pair table's place for two bytes above 0x7F, the first in the low bits of two.
size_t pair_index(uint64_t two) { return (two & 0x7Fu) | (two >> 1 & 0x3F80u); }

// The byte of a pair's entry after the room for its forms.
constexpr size_t pair_room = sizeof(uint64_t) - 1;

void fill_pairs(Conversion& c) {
    c.pairs = true;
    for (size_t first = 0x80; first < 256; ++first) {
        for (size_t second = 0x80; second < 256; ++second) {
            const size_t length = c.length[first] + c.length[second];
            if (length > pair_room) c.pairs = false;
            char entry[sizeof(uint64_t) + form_size] = {};
            std::memcpy(entry, c.form[first], form_size);
            std::memcpy(entry + c.length[first], c.form[second], form_size);
            entry[pair_room] = static_cast<char>(length);
            std::memcpy(&c.pair[pair_index(second << 8 | first)], entry, sizeof(uint64_t));
        }
    }
}

void fill_runs(Conversion& c) {
    for (size_t byte = 0x80; byte < 256; ++byte) {
        for (size_t k = 0; k < 8; ++k) {
            std::memcpy(c.run[byte - 0x80] + k * c.length[byte], c.form[byte], c.length[byte]);
        }
    }
}

// Eight bytes, the first in memory in the low bits on every machine.
uint64_t load_word(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        uint64_t swapped = 0;
        for (size_t i = 0; i < 8; ++i, word >>= 8) swapped = swapped << 8 | (word & 0xFF);
        word = swapped;
    }
    return word;
}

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

// Whether more than two bits are set (no popcount instruction on every machine).
bool more_than_two(uint64_t bits) {
    bits &= bits - 1;
    bits &= bits - 1;
    return bits != 0;
}

char* put_form(const Conversion& c, char* out, char ch) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    std::memcpy(out, c.form[byte], form_size);
    return out + c.length[byte];
}

char* put_pair(const Conversion& c, char* out, uint64_t two) {
    const uint64_t entry = c.pair[pair_index(two)];
    std::memcpy(out, &entry, sizeof entry);
    unsigned char length;
    std::memcpy(&length, reinterpret_cast<const char*>(&entry) + pair_room, 1);
    return out + length;
}

// A word mostly of bytes above 0x7F, its first byte in the low bits of word: two bytes a step
// where both are above 0x7F, else one byte after the other.
char* put_by_pairs(const Conversion& c, char* out, const char* in, uint64_t word) {
    for (size_t k = 0; k < 8; k += 2, word >>= 16) {
        if (c.pairs && (word & 0x8080u) == 0x8080u) {
            out = put_pair(c, out, word);
        } else {
            out = put_form(c, out, in[k]);
            out = put_form(c, out, in[k + 1]);
        }
    }
    return out;
}

// A word of ASCII and other bytes, high holding the top bit of each: the ASCII between the
// others is copied eight bytes at a time, and what a copy puts beyond it the next write covers.
char* put_mixed(const Conversion& c, char* out, const char* word, uint64_t high) {
    size_t done = 0;
    for (; high != 0; high &= high - 1) {
        const size_t k = static_cast<size_t>(std::countr_zero(high)) / 8;
        std::memcpy(out, word + done, 8);
        out = put_form(c, out + (k - done), word[k]);
        done = k + 1;
    }
    std::memcpy(out, word + done, 8);
    return out + (8 - done);
}

}  // namespace

std::string codepage_start(const std::string& code_page) {
    Conversion& c = conversion();
    c.reset();
    if (code_page.empty()) return {};
    const std::string terminal = terminal_charset();
    std::string found;
    iconv_t to_terminal =
        is_plain_name(code_page) ? open_code_page(code_page, terminal, found) : no_iconv;
    if (to_terminal == no_iconv) {
        return "talvero: unknown code page '" + code_page +
               "': iconv cannot convert it to the terminal's character set " + terminal + "\n";
    }
    const bool single_byte = fill_forms(c, to_terminal);
    iconv_close(to_terminal);
    if (name_key(found) == name_key(terminal)) return {};
    if (!single_byte) return "talvero: code page '" + code_page + "' is not a single-byte one\n";
    if (is_identity(c)) return {};
    c.typed = iconv_open("UCS-4", terminal.c_str());
    if (c.typed == no_iconv) {
        return "talvero: iconv cannot read the terminal's character set " + terminal + "\n";
    }
    fill_pairs(c);
    fill_runs(c);
    c.active = true;
    return {};
}

bool codepage_converts() { return conversion().active; }

std::string_view codepage_to_terminal(std::string_view text) {
    Conversion& c = conversion();
    if (!c.active) return text;
    if (is_ascii(text)) return text;
    const size_t room = text.size() * form_size + 16;  // a copy may reach past its bytes
    if (c.shown.size() < room) c.shown.resize(room);
    const char* in = text.data();
    const char* const end = in + text.size();
    char* out = c.shown.data();
    // A word a step, where the next word is, known before this one is looked at, so the steps
    // do not wait on each other: an ASCII word copied whole, eight of one byte above 0x7F at
    // once, a word mostly of bytes above 0x7F taken by pairs, a word with one or two of them
    // its ASCII copied between them. A step may read the next word too.
    while (end - in >= 16) {
        const uint64_t word = load_word(in);
        const uint64_t high = word & high_bits;
        if (high == 0) {
            std::memcpy(out, in, 8);
            out += 8;
        } else if (word == (word & 0xFF) * 0x0101010101010101u) {
            std::memcpy(out, c.run[(word & 0xFF) - 0x80], sizeof c.run[0]);
            out += 8 * c.length[word & 0xFF];
        } else if (high == high_bits && c.pairs) {
            for (size_t k = 0; k < 64; k += 16) out = put_pair(c, out, word >> k);
        } else if (more_than_two(high)) {
            out = put_by_pairs(c, out, in, word);
        } else {
            out = put_mixed(c, out, in, high);
        }
        in += 8;
    }
    while (in < end) out = put_form(c, out, *in++);
    return {c.shown.data(), static_cast<size_t>(out - c.shown.data())};
}

int codepage_from_typed(unsigned char byte, bool& again) {
    Conversion& c = conversion();
    again = false;
    if (c.pending_length == 0 && byte < 0x80) return byte;  // ASCII is ASCII in every set here
    c.pending[c.pending_length++] = static_cast<char>(byte);
    char ucs[typed_size];
    int error = 0;
    const size_t n = convert_one(c.typed, c.pending, c.pending_length, ucs, sizeof ucs, error);
    const bool complete = error == 0 && n > 0;
    if (!complete && (error == EINVAL || error == 0) && c.pending_length < typed_size) return -1;
    const size_t taken = c.pending_length;
    c.pending_length = 0;
    if (complete) return stored_byte(c, c.pending, taken);
    again = taken > 1;  // this byte broke the sequence before it, and may start a new one
    return '?';
}

int codepage_typed_end() {
    Conversion& c = conversion();
    if (c.pending_length == 0) return -1;
    c.pending_length = 0;
    return '?';
}

namespace {

// The UTF-8 form of each byte of a code page, found once for the last code page asked for.
struct Utf8Forms {
    std::string code_page;
    bool known = false;
    std::string form[256];
};

bool fill_utf8_forms(Utf8Forms& f, const std::string& code_page) {
    f.code_page = code_page;
    std::string found;
    iconv_t cd = is_plain_name(code_page) ? open_code_page(code_page, "UTF-8", found) : no_iconv;
    f.known = cd != no_iconv;
    for (int b = 0; f.known && b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        int error = 0;
        size_t n = convert_one(cd, &in, 1, out, sizeof out, error);
        f.form[b] = n > 0 ? std::string(out, n) : std::string("\xEF\xBF\xBD");
    }
    if (f.known) iconv_close(cd);
    return f.known;
}

// The length of the well-formed UTF-8 sequence at s, 0 when there is none.
size_t utf8_sequence(std::string_view s) {
    auto u = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned c = u(0);
    size_t n = c < 0x80                 ? 1
               : c >= 0xC2 && c <= 0xDF ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 0;
    if (n == 0 || n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((u(i) & 0xC0) != 0x80) return 0;
    }
    if (n == 3 && ((c == 0xE0 && u(1) < 0xA0) || (c == 0xED && u(1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && u(1) < 0x90) || (c == 0xF4 && u(1) >= 0x90))) return 0;
    return n;
}

}  // namespace

std::string codepage_text_to_utf8(const std::string& code_page, std::string_view text) {
    static Utf8Forms forms;
    if (!code_page.empty() && (forms.code_page != code_page || !forms.known)) {
        fill_utf8_forms(forms, code_page);
    }
    std::string out;
    out.reserve(text.size());
    bool by_page = !code_page.empty() && forms.known;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += text[i++];
        } else if (by_page) {
            out += forms.form[c];
            ++i;
        } else if (size_t n = utf8_sequence(text.substr(i)); n > 0) {
            out += text.substr(i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string codepage_text_from_utf8(const std::string& code_page, std::string_view text) {
    static Utf8Forms forms;
    if (forms.code_page != code_page || !forms.known) fill_utf8_forms(forms, code_page);
    if (!forms.known) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8_sequence(text.substr(i));
        if (n <= 1) {
            out += text[i++];
            continue;
        }
        std::string_view character = text.substr(i, n);
        char byte = '?';
        for (int b = 0x80; b < 256; ++b) {
            if (forms.form[b] == character) {
                byte = static_cast<char>(b);
                break;
            }
        }
        out += byte;
        i += n;
    }
    return out;
}
