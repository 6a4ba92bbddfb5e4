// Standard output of a run on POSIX: one buffer over file descriptor 1.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform-posix.h"
#include "platform/ready-posix.h"

bool StandardOutput::is_terminal() {
    if (terminal < 0) terminal = isatty(STDOUT_FILENO) ? 1 : 0;
    return terminal == 1;
}

void StandardOutput::write_all(const char* data, size_t size) {
    while (size > 0 && error == 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0) {
            // A program may have left the shared output non-blocking: a full pipe waits.
            if (should_retry(STDOUT_FILENO, POLLOUT)) continue;
            error = errno;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Where bytes of the run's text leave: in the terminal's set when the script has a code page.
void StandardOutput::write_shown(const char* data, size_t size) {
    std::string_view shown = codepage_to_terminal({data, size});
    write_all(shown.data(), shown.size());
}

void StandardOutput::flush() {
    write_shown(buffer, used);
    used = 0;
}

void StandardOutput::meet_early_error() {
    plain_used = 0;
    if (early_error == 0) return;
    // A reader that was gone at the early write: a plain run's write meets it here, and the
    // signal that write would raise ends the run here, as it would.
    if (early_error == EPIPE) raise(SIGPIPE);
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
    if (out.is_terminal()) out.flush();
}

void output_line(std::string_view text) {
    StandardOutput& out = standard_output();
    if (!out.take(text.size() + 1)) return;
    if (out.used + text.size() + 1 > sizeof out.buffer) out.flush();
    if (text.size() + 1 > sizeof out.buffer) {
        out.write_shown(text.data(), text.size());
        out.write_all("\n", 1);
        return;
    }
    std::memcpy(out.buffer + out.used, text.data(), text.size());
    out.buffer[out.used + text.size()] = '\n';
    out.used += text.size() + 1;
    if (out.is_terminal()) out.flush();
}

void output_write_as_typed(std::string_view text) {
    if (!codepage_converts()) return output_write(text);
    StandardOutput& out = standard_output();
    if (!out.take(text.size())) return;
    out.flush();
    out.write_all(text.data(), text.size());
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
    // SIGPIPE is held back: the write fails with EPIPE instead, and the signal is taken off.
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal, &before);
    out.write_shown(out.buffer, out.used);
    if (out.error == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    out.used = 0;
    std::swap(out.error, out.early_error);  // met where a plain run meets it
}

int output_error() { return standard_output().error; }
