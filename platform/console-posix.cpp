// The console screen on POSIX, cleared for standard output: terminfo's clear capability on
// /dev/tty, or on the terminal a debugger's client handed over.
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform-posix.h"

namespace {

constexpr char ansi_clear[] = "\x1b[H\x1b[2J";

int tty_fd = -1;

int put_tty_char(int c) {
    char ch = static_cast<char>(c);
    return ::write(tty_fd, &ch, 1) == 1 ? c : EOF;
}

// The terminal's own clear sequence, looked up once an entry (TERM may have changed since the
// last): ansi_clear where terminfo does not know the terminal, empty where it knows one that
// cannot clear (TERM=dumb).
const char* terminfo_clear(ClearLookup& lookup, int fd) {
    if (lookup.looked_up) return lookup.sequence;
    lookup.looked_up = true;
    lookup.sequence = ansi_clear;
    const char* term = std::getenv("TERM");
    int status = 0;
    lookup.outer = cur_term;
    if (term == nullptr || *term == '\0' || setupterm(term, fd, &status) != OK) {
        return lookup.sequence;
    }
    lookup.terminal = cur_term;
    char* cap = tigetstr(const_cast<char*>("clear"));
    lookup.sequence = cap != nullptr && cap != reinterpret_cast<char*>(-1) ? cap : "";
    return lookup.sequence;
}

}  // namespace

// The sequence lives in the description the lookup loaded, which goes with it.
ClearLookup::~ClearLookup() {
    if (terminal == nullptr) return;
    if (cur_term == terminal) set_curterm(outer);
    del_curterm(terminal);
}

void StandardOutput::screen_cleared() {
    const int handed = entry.state().console.handed;
    tty_fd = handed >= 0 ? handed : ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty_fd < 0) return;
    const char* sequence = terminfo_clear(entry.state().console, tty_fd);
    if (sequence == ansi_clear) {
        [[maybe_unused]] ssize_t n = ::write(tty_fd, ansi_clear, sizeof ansi_clear - 1);
    } else if (*sequence != '\0') {
        tputs(sequence, 1, put_tty_char);
    }
    if (handed < 0) ::close(tty_fd);
    tty_fd = -1;
}
