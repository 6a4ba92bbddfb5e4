// The console screen on POSIX: terminfo's clear capability written to /dev/tty.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/output.h"

namespace {

constexpr char ansi_clear[] = "\x1b[H\x1b[2J";

int tty_fd = -1;

int put_tty_char(int c) {
    char ch = static_cast<char>(c);
    return ::write(tty_fd, &ch, 1) == 1 ? c : EOF;
}

// The terminal's own clear sequence, looked up once: ansi_clear where terminfo does not know
// the terminal, empty where it knows one that cannot clear (TERM=dumb).
const char* terminfo_clear(int fd) {
    static bool looked_up = false;
    static const char* sequence = ansi_clear;
    if (looked_up) return sequence;
    looked_up = true;
    const char* term = std::getenv("TERM");
    int status = 0;
    if (term == nullptr || *term == '\0' || setupterm(term, fd, &status) != OK) return sequence;
    char* cap = tigetstr(const_cast<char*>("clear"));
    sequence = cap != nullptr && cap != reinterpret_cast<char*>(-1) ? cap : "";
    return sequence;
}

}  // namespace

void console_clear() {
    output_flush();  // earlier text must reach the screen before it is cleared
    tty_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty_fd < 0) return;
    const char* sequence = terminfo_clear(tty_fd);
    if (sequence == ansi_clear) {
        [[maybe_unused]] ssize_t n = ::write(tty_fd, ansi_clear, sizeof ansi_clear - 1);
    } else if (*sequence != '\0') {
        tputs(sequence, 1, put_tty_char);
    }
    ::close(tty_fd);
    tty_fd = -1;
}
