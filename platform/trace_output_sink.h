// What each system's body provides for the buffer of a trace (trace_output.cpp): where
// standard error goes, and the way to empty the buffer.
#pragma once

#include <cstddef>

// Whether standard error is a terminal or a console.
bool trace_output_terminal();
// Whether standard error may reach the file that standard output reaches.
bool trace_output_with_output();
// Sends text to standard error; a failed write is not reported, as no trace line can be.
void trace_output_send(const char* data, size_t size);
