// Input waiting on a POSIX descriptor, for the bodies that hold one rather than a stream.
#pragma once

// True when reading fd would not wait; false when nothing came within timeout_ms.
bool descriptor_waiting(int fd, int timeout_ms);
