// Input waiting: whether a stream has bytes to read, waiting for them at most a given time.
#pragma once

#include <cstdio>

// True when reading in would not wait (bytes, the end of the input or an error are there);
// false when nothing came within timeout_ms, and at once when that cannot be told (a stream
// with no descriptor, a console, a file), so a caller that waits for a pause does its work
// first. The stream must hold no bytes of its own read ahead: unbuffered.
bool input_waiting(std::FILE* in, int timeout_ms);
