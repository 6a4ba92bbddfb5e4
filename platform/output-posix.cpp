// Standard output of a run on POSIX: the buffer written to file descriptor 1.
#include <errno.h>
#include <unistd.h>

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

OutputBuffer& output_buffer() { return platform_state().output; }

bool output_interactive() { return platform_state().output.is_terminal(); }

// Where bytes of the run's text leave: in the terminal's set when the script has a code page.
void output_send(const char* data, size_t size) {
    std::string_view shown = codepage_to_terminal({data, size});
    platform_state().output.write_all(shown.data(), shown.size());
}

void output_write_as_typed(std::string_view text) {
    if (!codepage_converts()) return output_write(text);
    StandardOutput& out = platform_state().output;
    if (out.error != 0) return;
    output_flush();
    out.write_all(text.data(), text.size());
}
