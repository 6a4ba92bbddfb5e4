// talvero: turns the command line into a run of the script NAME.TVR; the exit status is the run's.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/entry.h"
#include "cmd/failure_note.h"
#include "cmd/options.h"
#include "diag/check_report.h"
#include "diag/trace.h"
#include "driver/interpreter.h"
#include "platform/executable.h"
#include "platform/platform.h"
#include "platform/process.h"

// The help or the version text on standard output, ended as a run is on a failed write.
static int show(std::string_view text) {
    Platform platform;
    platform.output().write(text);
    return platform.finish(0);
}

// The servers live in talvero-server beside this binary, so that a script run maps and
// relocates none of their code: the process is handed to it with the command line as it is.
static int hand_to_server(char** argv, bool language_server) {
    std::string server = program_beside_executable("talvero-server");
    if (!server.empty()) {
        argv[0] = server.data();
        const int status = process_hand_over(server.c_str(), argv);
        if (status >= 0) return status;
    }
    std::fprintf(stderr,
                 "talvero: cannot start the %s: talvero-server is not installed beside talvero\n",
                 language_server ? "language server" : "debug adapter");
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
    if (cl.options.lsp || cl.options.dap) return hand_to_server(argv, cl.options.lsp);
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
    // Nothing is written where there is nothing to say: a plain run touches no stdio.
    for (const std::string& note :
         {failed_here, ignored_arguments_note(cl, variables_deleted, returns_deleted)}) {
        if (!note.empty()) std::fputs(note.c_str(), stderr);
    }
    if (!cl.name_given) {
        std::fputs(usage_line, stderr);
        std::fputs("Try 'talvero --help' for more information.\n", stderr);
    }
    return status;
}

int main(int argc, char** argv) { return enter(argc, argv, run_command_line); }
