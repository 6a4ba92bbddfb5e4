// Input waiting on POSIX: poll on the stream's descriptor.
#include "platform/input_wait.h"

#include <errno.h>
#include <poll.h>

#include "platform/input_wait-posix.h"

bool descriptor_waiting(int fd, int timeout_ms) {
    struct pollfd entry = {fd, POLLIN, 0};
    int n = 0;
    do {
        n = ::poll(&entry, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

bool input_waiting(std::FILE* in, int timeout_ms) {
    const int fd = ::fileno(in);
    return fd >= 0 && descriptor_waiting(fd, timeout_ms);
}
