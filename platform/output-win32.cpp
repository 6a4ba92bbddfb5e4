// Standard output of a run on Windows: one buffer, written with WriteConsoleW on a console and
// WriteFile elsewhere.
#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/codepage-win32.h"
#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/trace_output_sink.h"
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

static StandardOutput& standard_output() { return platform_state().output; }

OutputBuffer& output_buffer() { return standard_output(); }

bool output_interactive() { return standard_output().is_console(); }

// Bytes of the run's text: the console is given their characters, a file or a pipe the
// console's set.
void output_send(const char* data, size_t size) {
    trace_output_before_output();
    StandardOutput& out = standard_output();
    if (size == 0) return;
    if (out.is_console()) return out.write_wide(codepage_to_wide({data, size}));
    std::string_view shown = codepage_to_terminal({data, size});
    out.write_bytes(shown.data(), shown.size());
}

// Windows has no SIGPIPE: a reader gone at the early write is a failed write when met.
void output_meet_failure(int) {}

// The name typed is UTF-8: the console gets its characters, a file or a pipe the console's set.
// Those bytes go through the buffer as the run's text does where the script's code page is
// the console's, and past it where the buffer's text is converted.
void output_write_as_typed(std::string_view text) {
    StandardOutput& out = standard_output();
    const std::wstring wide = widen_utf8(text);
    if (out.is_console()) {
        if (!output_take(text.size())) return;
        output_send(out.buffer, out.used);
        out.used = 0;
        return out.write_wide(wide);
    }
    const UINT page = console_code_page();
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string shown(static_cast<size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(page, 0, wide.data(), size, shown.data(), n, nullptr, nullptr);
    if (!codepage_converts()) return output_write(shown);
    if (!output_take(shown.size())) return;
    output_send(out.buffer, out.used);
    out.used = 0;
    out.write_bytes(shown.data(), shown.size());
}

void output_flush_early() {
    StandardOutput& out = standard_output();
    if (out.error != 0 || out.early_error != 0 || out.used == 0) return;
    output_send(out.buffer, out.used);
    out.used = 0;
    std::swap(out.error, out.early_error);  // met where a plain run meets it
}
