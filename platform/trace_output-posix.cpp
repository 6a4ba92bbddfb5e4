// Standard error of a trace on POSIX: file descriptor 2, compared with 1 by device and inode.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ready-posix.h"
#include "platform/trace_output_sink.h"

bool trace_output_terminal() { return isatty(STDERR_FILENO) == 1; }

bool trace_output_with_output() {
    struct stat out, err;
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return true;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

// Only system calls: a signal handler sends the pending text this way too.
void trace_output_send(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, size);
        if (n < 0) {
            if (should_retry(STDERR_FILENO, POLLOUT)) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}
