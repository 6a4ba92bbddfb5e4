// Retrying on shared descriptors: a non-blocking one is waited on by poll, with no time limit.
#include "platform/ready-posix.h"

#include <errno.h>

bool should_retry(int fd, short events) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const int error = errno;  // the caller reports the call's error, not the wait's
    struct pollfd entry = {fd, events, 0};
    for (;;) {
        int n = ::poll(&entry, 1, -1);
        if (n > 0 && (entry.revents & POLLNVAL) == 0) return true;
        if (n > 0 || errno != EINTR) break;
    }
    errno = error;
    return false;
}
