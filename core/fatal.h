// fatal_exit and the way a handler hands control back to the driver's chain of tests.
#pragma once

#include <initializer_list>
#include <string_view>

// Where the driver goes when a handler is done.
enum class Next {
    loop_head,  // read the next command line
    next_test,  // run the remaining tests of the chain on what is left in cmd_line
    end_run,    // the normal end of the run
    abort,      // fatal_exit has been called: status 1, no end-of-run step
};

// Writes the message (its parts one after another) to standard output and returns
// Next::abort, which every caller hands straight back to the driver: the run then ends
// with status 1 and nothing after it runs.
Next fatal_exit(std::string_view message);
Next fatal_exit(std::initializer_list<std::string_view> parts);

// A watcher sees each fatal message, after it is written: how a trace shows where the run
// failed. Set by the run that wants it, and cleared (nullptr) when that run ends.
using FatalWatcher = void (*)(std::string_view message, void* context);
void watch_fatal(FatalWatcher watcher, void* context);
