// Standard error of a trace in the browser: the C library's stderr, which the module hands to
// the page, kept in order with the run's output.
#include <cstdio>

#include "platform/trace_output_sink.h"

bool trace_output_terminal() { return false; }

bool trace_output_with_output() { return true; }

void trace_output_send(const char* data, size_t size) { std::fwrite(data, 1, size, stderr); }
