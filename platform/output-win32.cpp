// Standard output of a run on Windows: one buffer, written with WriteConsoleW on a console and
// WriteFile elsewhere.
#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/codepage-win32.h"
#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform-win32.h"
#include "platform/wide-win32.h"

// Line ends go out as LF alone, as on POSIX (see docs/language.md): the console takes LF as a
// line end, and both editions write the same bytes.

static HANDLE output_handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool StandardOutput::is_console() {
    DWORD mode = 0;
    if (console < 0) console = GetConsoleMode(output_handle(), &mode) ? 1 : 0;
    return console == 1;
}

void StandardOutput::fail() {
    if (error == 0) error = errno_of(GetLastError());
}

void StandardOutput::write_bytes(const char* data, size_t size) {
    while (size > 0 && error == 0) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
        if (!WriteFile(output_handle(), data, chunk, &n, nullptr) || n == 0) return fail();
        data += n;
        size -= n;
    }
}

void StandardOutput::write_wide(std::wstring_view text) {
    while (!text.empty() && error == 0) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(text.size() < 8192 ? text.size() : 8192);
        if (!WriteConsoleW(output_handle(), text.data(), chunk, &n, nullptr) || n == 0) {
            return fail();
        }
        text.remove_prefix(n);
    }
}

// Bytes of the run's text: the console is given their characters, a file or a pipe the
// console's set.
void StandardOutput::write_shown(const char* data, size_t size) {
    if (size == 0) return;
    if (is_console()) return write_wide(codepage_to_wide({data, size}));
    std::string_view shown = codepage_to_terminal({data, size});
    write_bytes(shown.data(), shown.size());
}

void StandardOutput::flush() {
    write_shown(buffer, used);
    used = 0;
}

// Windows has no SIGPIPE: a reader gone at the early write is a failed write when met.
void StandardOutput::meet_early_error() {
    plain_used = 0;
    if (early_error == 0) return;
    if (error == 0) error = early_error;
    early_error = 0;
}

bool StandardOutput::take(size_t size) {
    if (plain_used + size > sizeof buffer) meet_early_error();
    plain_used += size;
    return error == 0 && early_error == 0;
}

static StandardOutput& standard_output() { return platform_state().output; }

void output_write(std::string_view text) {
    StandardOutput& out = standard_output();
    if (!out.take(text.size())) return;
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
    if (!out.take(text.size() + 1)) return;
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
// Those bytes go through the buffer as the run's text does where the script's code page is
// the console's, and past it where the buffer's text is converted.
void output_write_as_typed(std::string_view text) {
    StandardOutput& out = standard_output();
    const std::wstring wide = widen_utf8(text);
    if (out.is_console()) {
        if (!out.take(text.size())) return;
        out.flush();
        return out.write_wide(wide);
    }
    const UINT page = console_code_page();
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string shown(static_cast<size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(page, 0, wide.data(), size, shown.data(), n, nullptr, nullptr);
    if (!codepage_converts()) return output_write(shown);
    if (!out.take(shown.size())) return;
    out.flush();
    out.write_bytes(shown.data(), shown.size());
}

bool output_flush() {
    StandardOutput& out = standard_output();
    out.flush();
    out.meet_early_error();
    return out.error == 0;
}

void output_flush_early() {
    StandardOutput& out = standard_output();
    if (out.error != 0 || out.early_error != 0 || out.used == 0) return;
    out.write_shown(out.buffer, out.used);
    out.used = 0;
    std::swap(out.error, out.early_error);  // met where a plain run meets it
}

int output_error() { return standard_output().error; }
