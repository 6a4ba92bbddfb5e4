// The buffer of standard output, filled the same way on every system (output.cpp), and what
// each system's body provides to empty it.
#pragma once

#include <cstddef>

struct OutputBuffer {
    char buffer[1 << 16];
    size_t used = 0;
    int error = 0;  // the errno of the first failed write
};

// The buffer of the current entry.
OutputBuffer& output_buffer();
// Whether every write is shown at once: standard output is a terminal or a console.
bool output_interactive();
// Sends text of the run's code page on its way, as the system shows it; a failed write sets
// the buffer's error, and nothing more is sent after one.
void output_send(const char* data, size_t size);
