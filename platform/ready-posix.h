// Retrying reads and writes on shared descriptors that another program may leave non-blocking.
#pragma once

#include <poll.h>

// After a read or write on fd failed with errno: true when it should be made again, because a
// signal interrupted it, or because fd is non-blocking and has now become ready for events
// (POLLIN or POLLOUT) or reports a hang-up, which the next call then delivers.
bool should_retry(int fd, short events);
