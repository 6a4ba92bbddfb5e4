// The start of every talvero binary, and its end when memory runs out.
#include "cmd/entry.h"

#include <cstdio>
#include <new>

#include "platform/arguments.h"
#include "platform/process.h"

// The end of a process that ran out of memory. The run's platform flushed its output as it
// went, and the value being written was discarded on the way, so the earlier one stays.
static int out_of_memory() {
    std::fputs("talvero: out of memory\n", stderr);
    return 1;
}

int enter(int argc, char** argv, int (*body)(int argc, char** argv)) {
    switch (process_start_up()) {
        case StartUp::ready:
            break;
        case StartUp::no_descriptors:
            // Run on, and the first file opened would stand in for the keyboard or the screen.
            std::fputs("talvero: a standard descriptor is closed and nothing can take its place\n",
                       stderr);
            return 2;
        case StartUp::no_memory:
            return out_of_memory();
    }
    try {
        return body(argc, command_line_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}
