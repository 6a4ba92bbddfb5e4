// Standard error of a trace on Windows: the C runtime's unbuffered stderr, kept in order with
// standard output wherever it goes.
#include <io.h>

#include <cstdio>

#include "platform/trace_output_sink.h"

bool trace_output_terminal() { return _isatty(_fileno(stderr)) != 0; }

bool trace_output_with_output() { return true; }

void trace_output_send(const char* data, size_t size) { std::fwrite(data, 1, size, stderr); }
