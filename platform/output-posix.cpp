// Standard output of a run on POSIX: one buffer over file descriptor 1.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/trace_output_sink.h"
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

static StandardOutput& standard_output() { return platform_state().output; }

OutputBuffer& output_buffer() { return standard_output(); }

bool output_interactive() { return standard_output().is_terminal(); }

// Where bytes of the run's text leave: in the terminal's set when the script has a code page.
void output_send(const char* data, size_t size) {
    trace_output_before_output();
    std::string_view shown = codepage_to_terminal({data, size});
    standard_output().write_all(shown.data(), shown.size());
}

// A reader that was gone at the early write: a plain run's write meets it here, and the
// signal that write would raise ends the run here, as it would.
void output_meet_failure(int error) {
    if (error == EPIPE) raise(SIGPIPE);
}

void output_write_as_typed(std::string_view text) {
    if (!codepage_converts()) return output_write(text);
    StandardOutput& out = standard_output();
    if (!output_take(text.size())) return;
    output_send(out.buffer, out.used);
    out.used = 0;
    out.write_all(text.data(), text.size());
}

void output_flush_early() {
    StandardOutput& out = standard_output();
    if (out.error != 0 || out.early_error != 0 || out.used == 0) return;
    // SIGPIPE is held back: the write fails with EPIPE instead, and the signal is taken off.
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal, &before);
    output_send(out.buffer, out.used);
    if (out.error == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    out.used = 0;
    std::swap(out.error, out.early_error);  // met where a plain run meets it
}
