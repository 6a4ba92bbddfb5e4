// The command line of talvero: options before the script name, then the name and "/keep".
#pragma once

#include <string>
#include <vector>

#include "core/run_options.h"

enum class Action {
    run,      // run (or check) the script of the options
    help,     // the usage text is wanted
    version,  // the version is wanted
    refused,  // the command line is wrong; message holds why
};

// An argument after NAME that the run leaves unused; standard error tells of it after the run.
struct IgnoredArgument {
    enum class Kind {
        keep_like,  // "/keep" in another case, with more text, or as an option: meant as /keep
        option,     // an option, which counts only before NAME
        other,
    };
    Kind kind = Kind::other;
    std::string text;  // as typed; an option with its value as "--codepage 437"
};

struct CommandLine {
    Action action = Action::run;
    RunOptions options;
    bool name_given = false;
    std::string message;
    std::vector<IgnoredArgument> ignored;
};

CommandLine parse_command_line(int argc, const char* const* argv, const char* codepage_default);

// What standard error says of the ignored arguments once the run is over, given whether the
// end of the run deleted any .var and any .ret file.
std::string ignored_arguments_note(const CommandLine& cl, bool variables_deleted,
                                   bool returns_deleted);

extern const char usage_line[];
// The version, then the copyright and licence lines.
extern const char version_text[];
// The usage text, ending with where the installed reference is.
std::string help_text();
// The language reference's path, where there is one to link findings to; empty otherwise.
std::string reference_document();
