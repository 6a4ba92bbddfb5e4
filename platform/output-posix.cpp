// Standard output of a run on POSIX: file descriptor 1, in the terminal's character set.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform-posix.h"
#include "platform/ready-posix.h"

bool StandardOutput::interactive() { return isatty(STDOUT_FILENO) != 0; }

int StandardOutput::write_all(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0) {
            // A program may have left the shared output non-blocking: a full pipe waits.
            if (should_retry(STDOUT_FILENO, POLLOUT)) continue;
            return errno;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Where bytes of the run's text leave: in the terminal's set when the script has a code page.
int StandardOutput::send(const char* data, size_t size) {
    std::string_view shown = codepage_to_terminal(entry, {data, size});
    return write_all(shown.data(), shown.size());
}

// A reader that was gone at the early write: a plain run's write meets it here, and the
// signal that write would raise ends the run here, as it would.
void StandardOutput::meet_failure(int error) {
    if (error == EPIPE) raise(SIGPIPE);
}

void StandardOutput::write_as_typed(Output& out, std::string_view text) {
    if (!codepage_converts(entry)) return out.write(text);
    if (!out.take(text.size())) return;
    out.send_pending();
    if (out.error() == 0) out.record(write_all(text.data(), text.size()));
}

int StandardOutput::send_early(const char* data, size_t size) {
    // SIGPIPE is held back: the write fails with EPIPE instead, and the signal is taken off.
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal, &before);
    const int error = send(data, size);
    if (error == EPIPE && !sigismember(&before, SIGPIPE)) {
        const timespec now{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return error;
}
