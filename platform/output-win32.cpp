// Standard output of a run on Windows: one buffer, written with WriteConsoleW on a console and
// WriteFile elsewhere.
#include <windows.h>

#include <cstring>

#include "platform/codepage-win32.h"
#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/wide-win32.h"

namespace {

// Line ends go out as LF alone, as on POSIX (see docs/language.md): the console takes LF as a
// line end, and both editions write the same bytes.
struct StandardOutput {
    char buffer[1 << 16];
    size_t used = 0;
    int error = 0;
    int console = -1;  // -1 until first asked

    HANDLE handle() const { return GetStdHandle(STD_OUTPUT_HANDLE); }

    bool is_console() {
        DWORD mode = 0;
        if (console < 0) console = GetConsoleMode(handle(), &mode) ? 1 : 0;
        return console == 1;
    }

    void fail() {
        if (error == 0) error = errno_of(GetLastError());
    }

    void write_bytes(const char* data, size_t size) {
        while (size > 0 && error == 0) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
            if (!WriteFile(handle(), data, chunk, &n, nullptr) || n == 0) return fail();
            data += n;
            size -= n;
        }
    }

    void write_wide(std::wstring_view text) {
        while (!text.empty() && error == 0) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(text.size() < 8192 ? text.size() : 8192);
            if (!WriteConsoleW(handle(), text.data(), chunk, &n, nullptr) || n == 0) return fail();
            text.remove_prefix(n);
        }
    }

    // Bytes of the run's text: the console is given their characters, a file or a pipe the
    // console's set.
    void write_shown(const char* data, size_t size) {
        if (size == 0) return;
        if (is_console()) return write_wide(codepage_to_wide({data, size}));
        std::string_view shown = codepage_to_terminal({data, size});
        write_bytes(shown.data(), shown.size());
    }

    void flush() {
        write_shown(buffer, used);
        used = 0;
    }
};

StandardOutput& standard_output() {
    static StandardOutput out;
    return out;
}

}  // namespace

void output_start_run() {
    StandardOutput& out = standard_output();
    out.used = 0;
    out.error = 0;
    out.console = -1;
}

void output_write(std::string_view text) {
    StandardOutput& out = standard_output();
    if (out.error != 0) return;
    if (out.used + text.size() > sizeof out.buffer) {
        out.flush();
        if (text.size() > sizeof out.buffer) {
            out.write_shown(text.data(), text.size());
            return;
        }
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.used += text.size();
    if (out.is_console()) out.flush();
}

void output_line(std::string_view text) {
    StandardOutput& out = standard_output();
    if (out.error != 0) return;
    if (out.used + text.size() + 1 > sizeof out.buffer) out.flush();
    if (text.size() + 1 > sizeof out.buffer) {
        out.write_shown(text.data(), text.size());
        out.write_shown("\n", 1);
        return;
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.buffer[out.used + text.size()] = '\n';
    out.used += text.size() + 1;
    if (out.is_console()) out.flush();
}

// The name typed is UTF-8: the console gets its characters, a file or a pipe the console's set.
void output_write_as_typed(std::string_view text) {
    StandardOutput& out = standard_output();
    if (out.error != 0) return;
    out.flush();
    const std::wstring wide = widen_utf8(text);
    if (out.is_console()) return out.write_wide(wide);
    const UINT page = console_code_page();
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string shown(static_cast<size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(page, 0, wide.data(), size, shown.data(), n, nullptr, nullptr);
    out.write_bytes(shown.data(), shown.size());
}

void output_flush() { standard_output().flush(); }

int output_error() { return standard_output().error; }
