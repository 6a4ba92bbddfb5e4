// Parsing the command line: options only before the script name, so every name still runs.
#include "cmd/options.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

const char usage_line[] = "usage: talvero [OPTION]... NAME [/keep]\n";

const char help_text[] =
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
    "                       run nothing\n"
    "      --ignore CODES   with --check: findings of these codes (TVR204,TVR113)\n"
    "                       are silenced, and only counted\n"
    "      --strict         with --check: warnings count as errors for the status\n"
    "      --format=json    with --check: one JSON document instead of lines\n"
    "      --trace          show each command line run, as FILE:LINE: TEXT, on\n"
    "                       standard error\n"
    "      --lsp            serve the Language Server Protocol on standard input\n"
    "                       and output, for an editor; runs nothing\n"
    "      --codepage CP    the script's text is in DOS code page CP (437, 850,\n"
    "                       ...): shown in the terminal's character set, typed\n"
    "                       text stored in CP (default: TALVERO_CODEPAGE)\n"
    "      --               end of options: the next argument is NAME\n"
    "\n"
    "Exit status: 0 after endprogram or exitprogram, 1 after an error, 2 for a\n"
    "refused command line; --check: 0 clean, 1 with errors, 2 when the script\n"
    "cannot be read.\n"
    "More: man talvero, and docs/language.md of the documentation.\n";

namespace {

bool option_with_value(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.size() < name.size() + 1 || arg.substr(0, name.size()) != name) return false;
    if (arg[name.size()] != '=') return false;
    value = arg.substr(name.size() + 1);
    return true;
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
    } else if (arg == "--format=json" || arg == "--format=text") {
        cl.options.check_json = arg == "--format=json";
    } else if (arg == "--ignore" || option_with_value(arg, "--ignore", value)) {
        if (arg == "--ignore" && i + 1 < argc) value = argv[++i];
        for (size_t at = 0; at <= value.size() && !value.empty();) {
            size_t comma = std::min(value.find(',', at), value.size());
            std::string code(value.substr(at, comma - at));
            for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            cl.options.check_ignore.push_back(code);
            at = comma + 1;
        }
        if (value.empty()) {
            cl.action = Action::refused;
            cl.message = "talvero: option '--ignore' needs a finding code (e.g. TVR204)\n";
        }
    } else if (arg == "--codepage") {
        if (i + 1 >= argc) {
            cl.action = Action::refused;
            cl.message = "talvero: option '--codepage' needs a code page (e.g. 437)\n";
        } else {
            cl.options.codepage = argv[++i];
        }
    } else if (option_with_value(arg, "--codepage", value)) {
        cl.options.codepage = std::string(value);
        if (value.empty()) {
            cl.action = Action::refused;
            cl.message = "talvero: option '--codepage' needs a code page (e.g. 437)\n";
        }
    } else {
        return false;
    }
    return true;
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
        if (!take_option(argc, argv, i, cl)) break;
    }
    if (cl.action != Action::run) return cl;
    if (i < argc) {
        cl.name_given = true;
        cl.options.script_arg = argv[i];
        if (i + 1 < argc && std::strcmp(argv[i + 1], "/keep") == 0) cl.options.keep_files = true;
    }
    return cl;
}
