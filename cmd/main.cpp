// talvero: turns the command line into a run of the script NAME.TVR; the exit status is the run's.
#include <cstdio>
#include <cstdlib>

#include "cmd/options.h"
#include "core/interpreter.h"
#include "core/version.h"
#include "diag/checker.h"
#include "platform/arguments.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    process_start_up();
    argv = command_line_arguments(argc, argv);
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
