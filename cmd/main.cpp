// talvero: turns the command line into a run of the script NAME.TVR; the exit status is the run's.
#include <cstdio>
#include <cstdlib>

#include "cmd/options.h"
#include "core/interpreter.h"
#include "diag/checker.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    process_start_up();
    CommandLine cl = parse_command_line(argc, argv, std::getenv("TALVERO_CODEPAGE"));
    switch (cl.action) {
        case Action::help:
            std::fputs(help_text().c_str(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case Action::version:
            std::fputs(version_text, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        case Action::refused:
            std::fputs(cl.message.c_str(), stderr);
            std::fputs("Try 'talvero --help' for more information.\n", stderr);
            return 2;
        case Action::run:
            break;
    }
    int status = 0;
    bool deleted_files = false;
    if (cl.options.check) {
        status = check_script(cl.options);
    } else {
        static Interpreter interpreter;  // static: its buffers stay off the stack
        status = interpreter.run(cl.options);
        deleted_files = interpreter.deleted_files;
    }
    // After the run, so no screen clear wipes it away.
    std::fputs(ignored_arguments_note(cl, deleted_files).c_str(), stderr);
    if (!cl.name_given) {
        std::fputs(usage_line, stderr);
        std::fputs("Try 'talvero --help' for more information.\n", stderr);
    }
    return status;
}
