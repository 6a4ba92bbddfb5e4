// talvero: turns the command line into a run of the script NAME.TVR; the exit status is the run's.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cmd/options.h"
#include "diag/checker.h"
#include "driver/interpreter.h"
#include "platform/arguments.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "platform/process.h"

// The help or the version text on standard output, ended as a run is on a failed write.
static int show(std::string_view text) {
    Platform platform;
    output_write(text);
    return platform.finish(0);
}

int main(int argc, char** argv) {
    process_start_up();
    argv = command_line_arguments(argc, argv);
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
    int status = 0;
    bool deleted_files = false;
    if (cl.options.check) {
        status = check_script(cl.options);
    } else {
        static Interpreter interpreter;  // static: its buffers stay off the stack
        status = interpreter.run(cl.options);
        deleted_files = interpreter.deleted_files();
    }
    // After the run, so no screen clear wipes it away.
    std::fputs(ignored_arguments_note(cl, deleted_files).c_str(), stderr);
    if (!cl.name_given) {
        std::fputs(usage_line, stderr);
        std::fputs("Try 'talvero --help' for more information.\n", stderr);
    }
    return status;
}
