// The script's code page on POSIX: iconv, asked once a run for the terminal's form of each byte.
#include <errno.h>
#include <iconv.h>
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/charset.h"
#include "platform/codepage.h"
#include "platform/platform-posix.h"

namespace {

constexpr size_t form_size = Conversion::form_size;
constexpr size_t typed_size = Conversion::typed_size;
const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);

Conversion& conversion(Platform& entry) { return entry.state().codepage; }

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

char* put_form(const Conversion& c, char* out, char ch) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    std::memcpy(out, c.form[byte], form_size);
    return out + c.length[byte];
}

}  // namespace

Conversion::~Conversion() {
    if (typed != no_iconv) iconv_close(typed);
}

std::string codepage_start(Platform& entry, const std::string& code_page) {
    Conversion& c = conversion(entry);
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
    c.active = true;
    return {};
}

bool codepage_converts(Platform& entry) { return conversion(entry).active; }

std::string_view codepage_to_terminal(Platform& entry, std::string_view text) {
    Conversion& c = conversion(entry);
    if (!c.active || is_ascii(text)) return text;
    if (c.shown.size() < text.size() * form_size) c.shown.resize(text.size() * form_size);
    char* out = c.shown.data();
    for (char ch : text) out = put_form(c, out, ch);
    return {c.shown.data(), static_cast<size_t>(out - c.shown.data())};
}

int codepage_from_typed(Platform& entry, unsigned char byte, bool& again) {
    Conversion& c = conversion(entry);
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

int codepage_typed_end(Platform& entry) {
    Conversion& c = conversion(entry);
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
