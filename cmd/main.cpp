// talvero: turns the command line into a run of the script NAME.TVR; the exit status is the run's.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

#include "cmd/failure_note.h"
#include "cmd/options.h"
#include "dap/session.h"
#include "diag/check_report.h"
#include "diag/trace.h"
#include "driver/interpreter.h"
#include "lsp/server.h"
#include "platform/arguments.h"
#include "platform/platform.h"
#include "platform/process.h"

// The help or the version text on standard output, ended as a run is on a failed write.
static int show(std::string_view text) {
    Platform platform;
    platform.output().write(text);
    return platform.finish(0);
}

// The end of a process that ran out of memory. The run's platform flushed its output as it
// went, and the value being written was discarded on the way, so the earlier one stays.
static int out_of_memory() {
    std::fputs("talvero: out of memory\n", stderr);
    return 1;
}

static int run_command_line(int argc, char** argv) {
    CommandLine cl = parse_command_line(argc, argv, std::getenv("TALVERO_CODEPAGE"));
    switch (cl.action) {
        case Action::help:
            return show(help_text());
        case Action::version:
            return show(version_text);
        case Action::refused:
            std::fputs(cl.message.c_str(), stderr);
            std::fputs("Try 'talvero --help' for more information.\n", stderr);
            return 2;
        case Action::run:
            break;
    }
    if (cl.options.lsp) return serve_language_server(cl.options.codepage, cl.options.reference);
    if (cl.options.dap) return serve_debug_adapter(cl.options.codepage);
    int status = 0;
    bool variables_deleted = false;
    bool returns_deleted = false;
    std::string failed_here;
    if (cl.options.check) {
        status = check_script(cl.options);
    } else {
        static Interpreter interpreter;  // static: its buffers stay off the stack
        static Tracer tracer;            // the trace of the run, when the options ask for one
        status = interpreter.run(cl.options, cl.options.trace ? &tracer : nullptr);
        variables_deleted = interpreter.deleted_variables();
        returns_deleted = interpreter.deleted_returns();
        failed_here = failure_note(cl.options, interpreter.failure());
    }
    // After the run, so no screen clear wipes it away.
    std::fputs(failed_here.c_str(), stderr);
    std::fputs(ignored_arguments_note(cl, variables_deleted, returns_deleted).c_str(), stderr);
    if (!cl.name_given) {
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
        return run_command_line(argc, command_line_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}
