// Input waiting on POSIX: poll on the stream's descriptor.
#include "platform/input_wait.h"

#include <errno.h>
#include <poll.h>

bool input_waiting(std::FILE* in, int timeout_ms) {
    const int fd = ::fileno(in);
    if (fd < 0) return false;
    struct pollfd entry = {fd, POLLIN, 0};
    int n = 0;
    do {
        n = ::poll(&entry, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}
