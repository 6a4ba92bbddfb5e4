// The script's code page on Windows: the system's code page tables, asked once a run for each byte.
#include "platform/codepage-win32.h"

#include <strings.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/platform-win32.h"
#include "platform/wide-win32.h"

namespace {

Conversion& conversion(Platform& entry) { return entry.state().codepage; }

constexpr size_t form_size = Conversion::form_size;

// "437", "cp437" and "IBM437" name the same page; "utf-8" and "65001" name UTF-8. 0 when the
// name is none of these.
UINT page_number(const std::string& name) {
    if (strcasecmp(name.c_str(), "utf-8") == 0 || strcasecmp(name.c_str(), "utf8") == 0) {
        return CP_UTF8;
    }
    std::string number = name;
    // Each prefix is tested against the whole name, so only one comes off: "IBM437" leaves "437",
    // but "cpibm437" leaves "ibm437", which the digit test refuses.
    for (const char* prefix : {"cp", "ibm", "windows-"}) {
        size_t n = std::strlen(prefix);
        if (strncasecmp(name.c_str(), prefix, n) == 0) number = name.substr(n);
    }
    // The empty case needs its own test, as all_of accepts an empty range and stoul would throw on
    // it. Five digits at most also keep stoul from overflowing.
    if (number.empty() || number.size() > 5) return 0;
    if (!std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return 0;
    return static_cast<UINT>(std::stoul(number));
}

// One character in the console's set: its bytes into out, '?' where that set has none.
unsigned char console_form(UINT console, wchar_t ch, char* out) {
    BOOL defaulted = FALSE;
    // For CP_UTF8 Windows fails the call if it gets this pointer or the best-fit flag. Elsewhere
    // the flag stops a lookalike from being substituted, so a missing character sets defaulted.
    BOOL* asked = console == CP_UTF8 ? nullptr : &defaulted;
    int n = WideCharToMultiByte(console, console == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, &ch, 1, out,
                                static_cast<int>(form_size), nullptr, asked);
    if (n <= 0 || defaulted) {
        out[0] = '?';
        return 1;
    }
    return static_cast<unsigned char>(n);
}

void fill_forms(Conversion& c) {
    for (size_t i = 0; i < 256; ++i) {
        const char octet = static_cast<char>(i);
        if (MultiByteToWideChar(c.script_page, 0, &octet, 1, &c.wide[i], 1) != 1) c.wide[i] = L'?';
        // Bytes below 0x80 skip the console's set, so control bytes such as 0x1B reach the
        // terminal unchanged.
        if (i < 0x80) {
            c.form[i][0] = octet;
            c.length[i] = 1;
        } else {
            c.length[i] = console_form(c.console_page, c.wide[i], c.form[i]);
        }
    }
}

// How many bytes the typed character that byte starts takes in the console's set.
size_t typed_length(UINT console, unsigned char octet) {
    // A continuation byte in first place counts as a whole character, so it is converted at once
    // and fails there instead of waiting for more.
    if (console != CP_UTF8 || octet < 0xC0) return 1;
    return octet < 0xE0 ? 2 : octet < 0xF0 ? 3 : 4;
}

}  // namespace

UINT script_code_page(const Platform* entry) {
    const UINT page = entry != nullptr ? entry->state().codepage.script_page : 0;
    return page != 0 ? page : console_code_page();
}

std::string codepage_start(Platform& entry, const std::string& code_page) {
    Conversion& c = conversion(entry);
    c.active = false;
    c.script_page = 0;
    c.pending_length = 0;
    if (code_page.empty()) return {};
    const UINT page = page_number(code_page);
    CPINFO info;
    if (page == 0 || !IsValidCodePage(page) || !GetCPInfo(page, &info)) {
        return "talvero: unknown code page '" + code_page + "': Windows has no such code page\n";
    }
    c.console_page = console_code_page();
    if (page == c.console_page) return {};
    if (info.MaxCharSize != 1)
        return "talvero: code page '" + code_page + "' is not a single-byte one\n";
    c.script_page = page;
    fill_forms(c);
    c.active = true;
    return {};
}

bool codepage_converts(Platform& entry) { return conversion(entry).active; }

std::string_view codepage_to_terminal(Platform& entry, std::string_view text) {
    Conversion& c = conversion(entry);
    if (!c.active) return text;
    c.shown.clear();
    for (char ch : text) {
        const unsigned char octet = static_cast<unsigned char>(ch);
        c.shown.append(c.form[octet], c.length[octet]);
    }
    return c.shown;
}

namespace {

// Text in wide: by the table of an active conversion, else in the console's code page.
void to_wide(const Conversion* c, std::string_view text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return;
    if (c != nullptr && c->active) {
        for (char ch : text) wide.push_back(c->wide[static_cast<unsigned char>(ch)]);
        return;
    }
    const UINT page = console_code_page();
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(page, 0, text.data(), size, nullptr, 0);
    wide.resize(static_cast<size_t>(std::max(n, 0)));
    MultiByteToWideChar(page, 0, text.data(), size, wide.data(), n);
}

}  // namespace

std::wstring_view codepage_to_wide(Platform& entry, std::string_view text) {
    Conversion& c = conversion(entry);
    to_wide(&c, text, c.shown_wide);
    return c.shown_wide;
}

std::wstring codepage_text_to_wide(const Platform* entry, std::string_view text) {
    std::wstring wide;
    to_wide(entry != nullptr ? &entry->state().codepage : nullptr, text, wide);
    return wide;
}

char codepage_from_wide(Platform& entry, wchar_t ch) {
    if (ch < 0x80) return static_cast<char>(ch);
    const UINT page = script_code_page(&entry);
    char octet[form_size];
    BOOL defaulted = FALSE;
    int n = WideCharToMultiByte(page, page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, &ch, 1, octet,
                                sizeof octet, nullptr, page == CP_UTF8 ? nullptr : &defaulted);
    return n == 1 && !defaulted ? octet[0] : '?';
}

int codepage_from_typed(Platform& entry, unsigned char octet, bool& again) {
    Conversion& c = conversion(entry);
    again = false;
    if (c.pending_length == 0 && octet < 0x80) return octet;
    const bool continues = (octet & 0xC0) == 0x80;
    if (c.pending_length > 0 && !continues) {  // the sequence before it broke off
        c.pending_length = 0;
        again = true;
        return '?';
    }
    c.pending[c.pending_length++] = static_cast<char>(octet);
    if (c.pending_length < typed_length(c.console_page, static_cast<unsigned char>(c.pending[0])))
        return -1;
    wchar_t wide[2];
    const int n = MultiByteToWideChar(c.console_page, MB_ERR_INVALID_CHARS, c.pending,
                                      static_cast<int>(c.pending_length), wide, 2);
    c.pending_length = 0;
    return n == 1 ? static_cast<unsigned char>(codepage_from_wide(entry, wide[0])) : '?';
}

int codepage_typed_end(Platform& entry) {
    Conversion& c = conversion(entry);
    if (c.pending_length == 0) return -1;
    c.pending_length = 0;
    return '?';
}

namespace {

// The single-byte code page a name gives, 0 when it gives none Windows knows.
UINT single_byte_page(const std::string& code_page) {
    const UINT page = code_page.empty() ? 0 : page_number(code_page);
    CPINFO info;
    // UTF-8 has a MaxCharSize above 1, so naming it counts as no page here.
    if (page == 0 || !IsValidCodePage(page) || !GetCPInfo(page, &info) || info.MaxCharSize != 1) {
        return 0;
    }
    return page;
}

}  // namespace

std::string codepage_text_to_utf8(const std::string& code_page, std::string_view text) {
    const UINT page = single_byte_page(code_page);
    if (text.empty()) return {};
    // Without a page: UTF-8 as it is, each broken sequence's bytes as U+FFFD.
    const UINT from = page != 0 ? page : CP_UTF8;
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    MultiByteToWideChar(from, 0, text.data(), size, wide.data(), n);
    return narrow_utf8(wide);
}

std::string codepage_text_from_utf8(const std::string& code_page, std::string_view text) {
    const UINT page = single_byte_page(code_page);
    if (page == 0 || text.empty()) return std::string(text);
    const std::wstring wide = widen_utf8(text);
    const int size = static_cast<int>(wide.size());
    // Measuring and converting must use the same flags and default character, or n would not fit
    // the second call's output.
    const int n = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                      "?", nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, "?", nullptr);
    return out;
}
