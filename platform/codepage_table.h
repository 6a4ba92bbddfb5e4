// What the code-page twins share: the names a code page goes by, its bytes' forms in the
// terminal's set, and the typed bytes of a character not yet complete.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Platform;

// The number a DOS or Windows code page's name gives, as its digits: "437", "cp437",
// "IBM437" and "windows-1252" (letter case ignored) give "437", "437", "437" and "1252".
// Empty when the name is not one of these.
std::string code_page_digits(const std::string& name);

// Each byte of a code page as the terminal's set writes it, 0x00-0x7F as themselves.
struct ByteForms {
    // The longest form of one character kept (UTF-8 needs 4); a character needing more counts
    // as one the terminal's set lacks.
    static constexpr size_t form_size = 4;

    char form[256][form_size];  // the terminal's bytes for each code page byte
    unsigned char length[256];  // of form; a '?' stands where the terminal's set has none

    // Fills the table, each byte from 0x80 up through form_of(byte, out), which writes its
    // form to out and returns its length: 0 where the terminal's set has none, -1 where the
    // byte is only the start of a character, which stops the fill with false.
    template <class FormOf>
    bool fill(FormOf form_of) {
        for (size_t i = 0; i < 256; ++i) {
            if (i < 0x80) {
                form[i][0] = static_cast<char>(i);
                length[i] = 1;
                continue;
            }
            const int n = form_of(static_cast<unsigned char>(i), form[i]);
            if (n < 0) return false;
            if (n == 0) form[i][0] = '?';
            length[i] = static_cast<unsigned char>(n == 0 ? 1 : n);
        }
        return true;
    }
    // Whether every byte is shown as itself.
    bool is_identity() const;
    // text with each byte in its form: a view of text itself when it is all ASCII, else of
    // shown, which only grows.
    std::string_view show(std::string_view text, std::vector<char>& shown) const;
};

// The typed bytes of a character not yet complete.
struct TypedBytes {
    static constexpr size_t most = 8;  // the most bytes of one typed character
    char bytes[most];
    size_t length = 0;

    // At the end of the input: '?' for a character left incomplete, else -1.
    int end() {
        if (length == 0) return -1;
        length = 0;
        return '?';
    }
};

// The part of each system's conversion that codepage_converts, codepage_to_terminal and
// codepage_typed_end use.
struct CodePageTable {
    bool active = false;  // the script's code page is shown other than as it is
    ByteForms forms;
    TypedBytes pending;
    std::vector<char> shown;  // converted output; only grows, so no call clears it again
};

// The entry's table (each system's codepage twin).
CodePageTable& codepage_table(Platform& entry);
