// talvero: turns the command line into a run of the script NAME.TVR; the exit status is the run's.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cmd/options.h"
#include "core/interpreter.h"
#include "core/version.h"
#include "diag/checker.h"
#include "platform/output.h"
#include "platform/process.h"

// The end of a process that ran out of memory: what the run showed is flushed, and the value
// being written has been discarded on the way here, so the earlier one stays.
static int out_of_memory() {
    try {
        output_flush();
    } catch (const std::bad_alloc&) {
        // The output stays unconverted in its buffer: the message below is what is left.
    }
    std::fputs("talvero: out of memory\n", stderr);
    return 1;
}

static int run_command_line(int argc, char** argv) {
    CommandLine cl = parse_command_line(argc, argv, std::getenv("TALVERO_CODEPAGE"));
    switch (cl.action) {
        case Action::help:
            std::fputs(help_text, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case Action::version:
            std::fputs("talvero " TALVERO_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case Action::refused:
            std::fputs(cl.message.c_str(), stderr);
            std::fputs("Try 'talvero --help' for more information.\n", stderr);
            return 2;
        case Action::run:
            break;
    }
    int status = 0;
    if (cl.options.check) {
        status = check_script(cl.options);
    } else {
        static Interpreter interpreter;  // static: its buffers stay off the stack
        status = interpreter.run(cl.options);
    }
    if (!cl.name_given) {  // after the run, so no screen clear wipes it away
        std::fputs(usage_line, stderr);
        std::fputs("Try 'talvero --help' for more information.\n", stderr);
    }
    return status;
}

int main(int argc, char** argv) {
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
        return run_command_line(argc, argv);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}
