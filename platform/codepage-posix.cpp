// The script's code page on POSIX: iconv, asked once a run for the terminal's form of each byte.
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/charset.h"
#include "platform/codepage.h"
#include "platform/codepage_table.h"
#include "platform/platform-posix.h"
#include "platform/utf8.h"

namespace {

constexpr size_t typed_size = TypedBytes::most;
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
    const std::string number = code_page_digits(name);
    if (!number.empty()) names.insert(names.end(), {"CP" + number, "IBM" + number});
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
    return c.forms.fill([&](unsigned char byte, char* out) {
        const char in = static_cast<char>(byte);
        int error = 0;
        const size_t n = convert_one(to_terminal, &in, 1, out, ByteForms::form_size, error);
        return error == EINVAL ? -1 : static_cast<int>(n);
    });
}

// The code page's byte whose form the typed character is, '?' when there is none. A '?' in
// the table never matches: typed ASCII never comes here.
int stored_byte(const Conversion& c, const char* typed, size_t size) {
    for (size_t i = 0x80; i < 256; ++i) {
        if (c.forms.length[i] == size && std::memcmp(c.forms.form[i], typed, size) == 0) {
            return static_cast<int>(i);
        }
    }
    return '?';
}

}  // namespace

Conversion::~Conversion() {
    if (typed != no_iconv) iconv_close(typed);
}

CodePageTable& codepage_table(Platform& entry) { return conversion(entry); }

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
    if (c.forms.is_identity()) return {};
    c.typed = iconv_open("UCS-4", terminal.c_str());
    if (c.typed == no_iconv) {
        return "talvero: iconv cannot read the terminal's character set " + terminal + "\n";
    }
    c.active = true;
    return {};
}


int codepage_from_typed(Platform& entry, unsigned char byte, bool& again) {
    Conversion& c = conversion(entry);
    again = false;
    TypedBytes& pending = c.pending;
    if (pending.length == 0 && byte < 0x80) return byte;  // ASCII is ASCII in every set here
    pending.bytes[pending.length++] = static_cast<char>(byte);
    char ucs[typed_size];
    int error = 0;
    const size_t n = convert_one(c.typed, pending.bytes, pending.length, ucs, sizeof ucs, error);
    const bool complete = error == 0 && n > 0;
    if (!complete && (error == EINVAL || error == 0) && pending.length < typed_size) return -1;
    const size_t taken = pending.length;
    pending.length = 0;
    if (complete) return stored_byte(c, pending.bytes, taken);
    again = taken > 1;  // this byte broke the sequence before it, and may start a new one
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
