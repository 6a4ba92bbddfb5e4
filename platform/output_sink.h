// The buffer of standard output, filled the same way on every system (output.cpp), and what
// each system's body provides to empty it.
#pragma once

#include <cstddef>

struct OutputBuffer {
    char buffer[1 << 16];
    size_t used = 0;
    int error = 0;  // the errno of the first failed write
    // After an early flush: what a run without early flushes would hold now, and a failure
    // of the early flush that such a run has not met yet. Until it meets it, writes are
    // dropped as that run's buffer would be lost.
    size_t plain_used = 0;
    int early_error = 0;
};

// The buffer of the current entry.
OutputBuffer& output_buffer();
// Whether every write is shown at once: standard output is a terminal or a console.
bool output_interactive();
// Sends text of the run's code page on its way, as the system shows it; a failed write sets
// the buffer's error, and nothing more is sent after one.
void output_send(const char* data, size_t size);
// A failure of an early flush, met where a run without it would have met it: on POSIX a
// reader gone raises SIGPIPE there, as that run's write would.
void output_meet_failure(int error);
// Counts a write as a run without early flushes buffers it; false when it is to be dropped.
bool output_take(size_t size);
