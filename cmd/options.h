// The command line of talvero: options before the script name, then the name and "/keep".
#pragma once

#include <string>

#include "core/run_options.h"

enum class Action {
    run,      // run (or check) the script of the options
    help,     // the usage text is wanted
    version,  // the version is wanted
    refused,  // the command line is wrong; message holds why
};

struct CommandLine {
    Action action = Action::run;
    RunOptions options;
    bool name_given = false;
    std::string message;
};

CommandLine parse_command_line(int argc, const char* const* argv, const char* codepage_default);

extern const char usage_line[];
extern const char help_text[];
