// Parsing the command line: options only before the script name, so every name still runs.
#include "cmd/options.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

#include "cmd/suggestion.h"
#include "core/script_lookup.h"
#include "core/version.h"
#include "diag/finding_codes.h"
#include "platform/executable.h"
#include "platform/files.h"

const char usage_line[] = "usage: talvero [OPTION]... NAME [/keep]\n";

const char version_text[] = "talvero " TALVERO_VERSION
                            "\n"
                            "Copyright (c) 2026 the talvero authors\n"
                            "License MIT <https://opensource.org/licenses/MIT>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

const char help_body[] =
    "usage: talvero [OPTION]... NAME [/keep]\n"
    "Runs the script NAME.TVR line by line from its beginprogram line.\n"
    "\n"
    "NAME is the script's name without .TVR (found with letter case ignored, and\n"
    "by its first 8 characters), or the name of a .TVR file as it stands.\n"
    "/keep keeps the .var and .ret files that the end of a run would delete.\n"
    "\n"
    "Options (only before NAME):\n"
    "  -h, --help           show this text and exit\n"
    "  -V, --version        show the version and exit\n"
    "      --no-clear       never clear the screen (start-up and newscreen)\n"
    "      --check          report the script's mistakes as FILE:LINE: findings;\n"
    "                       run nothing; every further NAME is checked too\n"
    "      --ignore CODES   with --check: findings of these codes (TVR204,TVR113)\n"
    "                       are silenced, and only counted\n"
    "      --strict         with --check: warnings count as errors for the status\n"
    "      --format json    with --check: one JSON document instead of lines\n"
    "      --trace          show each command line run, as FILE:LINE: TEXT, on\n"
    "                       standard error\n"
    "      --lsp            serve the Language Server Protocol on standard input\n"
    "                       and output, for an editor; runs nothing\n"
    "      --dap            serve the Debug Adapter Protocol on standard input and\n"
    "                       output: the script that launch names, run under an\n"
    "                       editor's debugger\n"
    "      --codepage CP    the script's text is in DOS code page CP (437, 850,\n"
    "                       ...): shown in the terminal's character set, typed\n"
    "                       text stored in CP (default: TALVERO_CODEPAGE)\n"
    "      --               end of options: the next argument is NAME\n"
    "\n"
    "Exit status: 0 after endprogram or exitprogram, 1 after an error, 2 for a\n"
    "refused command line; --check: 0 clean, 1 with errors, 2 when a script\n"
    "cannot be read.\n";

// Every option; only --codepage takes a value.
constexpr std::string_view option_names[] = {
    "-h", "--help", "-V", "--version", "--no-clear", "--check", "--trace", "--codepage", "--",
};

const char needs_codepage[] = "talvero: option '--codepage' needs a code page (e.g. 437)\n";

bool is_option_name(std::string_view arg) {
    return std::find(std::begin(option_names), std::end(option_names), arg) !=
           std::end(option_names);
}

bool option_with_value(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.size() < name.size() + 1 || arg.substr(0, name.size()) != name) return false;
    if (arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    return true;
}

void refuse(CommandLine& cl, std::string message) {
    cl.action = Action::refused;
    cl.message = std::move(message);
}

// The finding codes of --ignore, separated by commas, in any letter case.
void take_codes(std::string_view list, CommandLine& cl) {
    if (list.empty()) refuse(cl, "talvero: option '--ignore' needs a finding code (e.g. TVR204)\n");
    for (size_t at = 0; at < list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        std::string code(list.substr(at, comma - at));
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!is_finding_code(code)) {
            refuse(cl, "talvero: option '--ignore': no finding has the code '" + code + "'\n");
        }
        cl.options.check_ignore.push_back(code);
        at = comma + 1;
    }
}

// Takes one option at argv[i]; false when argv[i] is no option, so it is the script's name.
bool take_option(int argc, const char* const* argv, int& i, CommandLine& cl) {
    std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "-h" || arg == "--help") {
        cl.action = Action::help;
    } else if (arg == "-V" || arg == "--version") {
        cl.action = Action::version;
    } else if (arg == "--no-clear") {
        cl.options.no_clear = true;
    } else if (arg == "--check") {
        cl.options.check = true;
    } else if (arg == "--trace") {
        cl.options.trace = true;
    } else if (arg == "--strict") {
        cl.options.check_strict = true;
    } else if (arg == "--lsp") {
        cl.options.lsp = true;
    } else if (arg == "--dap") {
        cl.options.dap = true;
    } else if (arg == "--format" || option_with_value(arg, "--format", value)) {
        if (arg == "--format" && i + 1 < argc) value = argv[++i];
        if (value != "json" && value != "text") {
            refuse(cl, "talvero: option '--format' takes json or text\n");
        }
        cl.options.check_json = value == "json";
    } else if (arg == "--ignore" || option_with_value(arg, "--ignore", value)) {
        if (arg == "--ignore" && i + 1 < argc) value = argv[++i];
        take_codes(value, cl);
    } else if (arg == "--codepage") {
        if (i + 1 >= argc) {
            refuse(cl, needs_codepage);
        } else {
            cl.options.codepage = argv[++i];
        }
    } else if (option_with_value(arg, "--codepage", value)) {
        cl.options.codepage = std::string(value);
        if (value.empty()) refuse(cl, needs_codepage);
    } else {
        return false;
    }
    return true;
}

// An argument before NAME that begins with "-" and is no option is a slip, refused before
// anything is shown; but a script of that name still runs, as it always has.
bool refused_as_option(std::string_view arg, CommandLine& cl) {
    if (arg.empty() || arg[0] != '-') return false;
    if (is_regular_file(Folder{}, locate_script(Folder{}, std::string(arg)).path)) return false;
    const bool long_form = arg.substr(0, 2) == "--";
    const std::string_view name = long_form ? arg.substr(0, arg.find('=')) : arg;
    if (long_form && name.size() < arg.size() && is_option_name(name)) {
        refuse(cl, "talvero: option '" + std::string(name) + "' takes no value\n");
        return true;
    }
    std::string message = "talvero: unknown option '" + std::string(arg) + "'\n";
    const std::string_view guess = one_edit_away(name, option_names);
    if (!guess.empty()) message += "Did you mean '" + std::string(guess) + "'?\n";
    refuse(cl, message);
    return true;
}

// "/keep" in another letter case, or with text around it: most likely meant as "/keep".
bool looks_like_keep(std::string_view arg) {
    std::string lowered(arg);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered.find("/keep") != std::string::npos;
}

// What follows NAME at argv[name]: "/keep" right after it, under --check further scripts,
// and arguments that the run leaves unused.
void take_after_name(int argc, const char* const* argv, int name, CommandLine& cl) {
    for (int i = name + 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        if (i == name + 1 && arg == "/keep") {
            cl.options.keep_files = true;
            continue;
        }
        IgnoredArgument ignored{IgnoredArgument::Kind::other, std::string(arg)};
        if (is_option_name(arg) || option_with_value(arg, "--codepage", value)) {
            ignored.kind = IgnoredArgument::Kind::option;
            if (arg == "--codepage" && i + 1 < argc) ignored.text += " " + std::string(argv[++i]);
        } else if (cl.options.check) {
            cl.options.further_scripts.emplace_back(arg);
            continue;
        } else if (i == name + 1 && looks_like_keep(arg)) {
            ignored.kind = IgnoredArgument::Kind::keep_like;
        }
        cl.ignored.push_back(std::move(ignored));
    }
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, const char* codepage_default) {
    CommandLine cl;
    if (codepage_default != nullptr) cl.options.codepage = codepage_default;
    int i = 1;
    for (; i < argc && cl.action == Action::run; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (take_option(argc, argv, i, cl)) continue;
        if (refused_as_option(argv[i], cl)) return cl;
        break;
    }
    if (cl.action != Action::run) return cl;
    if (i < argc) {
        cl.name_given = true;
        cl.options.script_arg = argv[i];
        take_after_name(argc, argv, i, cl);
    }
    return cl;
}

std::string ignored_arguments_note(const CommandLine& cl, bool files_deleted) {
    std::string note;
    for (const IgnoredArgument& arg : cl.ignored) {
        switch (arg.kind) {
            case IgnoredArgument::Kind::keep_like:
                note += "talvero: '" + arg.text + "' is not /keep";
                note += files_deleted ? ": the .var and .ret files were deleted\n" : "\n";
                break;
            case IgnoredArgument::Kind::option:
                note += "talvero: options go before NAME: '" + arg.text + "' ignored\n";
                break;
            case IgnoredArgument::Kind::other:
                note += "talvero: argument '" + arg.text + "' ignored\n";
                break;
        }
    }
    return note;
}

std::string help_text() {
    const std::string reference = file_beside_executable(TALVERO_DOCDIR_FROM_BINDIR "/language.md");
    if (reference.empty()) {
        // Not installed: run from the build directory of a source tree.
        return help_body + std::string("More: man talvero, and docs/language.md of the sources.\n");
    }
    return help_body + std::string("More: man talvero, and the reference:\n  ") + reference + "\n";
}
