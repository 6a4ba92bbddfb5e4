// Parsing the command line by the option table: options only before the script name, so every
// name still runs.
#include "cmd/options.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "cmd/option_table.h"
#include "cmd/suggestion.h"
#include "core/script_lookup.h"
#include "core/version.h"
#include "diag/finding_codes.h"
#include "platform/edition.h"
#include "platform/executable.h"
#include "platform/files.h"

const char usage_line[] = "usage: talvero [OPTION]... NAME [/keep]\n";

// TALVERO_VERSION has to be a string literal, since the compiler joins it to the literals around
// it.
const char version_text[] = "talvero " TALVERO_VERSION
                            "\n"
                            "Copyright (c) 2026 the talvero authors\n"
                            "License MIT <https://opensource.org/licenses/MIT>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

constexpr std::string_view keep = "/keep";

const char help_head[] =
    "usage: talvero [OPTION]... NAME [/keep]\n"
    "Runs the script NAME.TVR line by line from its beginprogram line.\n"
    "\n"
    "NAME is the script's name without .TVR (found with letter case ignored, and\n"
    "by its first 8 characters), or the name of a .TVR file as it stands.\n"
    "/keep keeps the .var and .ret files that the end of a run would delete.\n"
    "\n"
    "Options (only before NAME):\n";

const char help_tail[] =
    "\n"
    "Exit status: 0 after endprogram or exitprogram, 1 after an error, 2 for a\n"
    "refused command line; --check: 0 clean, 1 with errors, 2 when a script\n"
    "cannot be read.\n";

// The column where the help text of an option begins.
constexpr size_t help_column = 23;

std::string option_lines() {
    std::string lines;
    for (const OptionRule& rule : option_rules()) {
        std::string line = "  ";
        line += rule.short_name.empty() ? "    " : std::string(rule.short_name) + ", ";
        line += rule.name;
        if (!rule.value.empty()) line += " " + std::string(rule.value);
        line.resize(std::max(help_column, line.size() + 1), ' ');
        for (char c : rule.help) line += c == '\n' ? "\n" + std::string(help_column, ' ') : std::string(1, c);
        lines += line + "\n";
    }
    return lines;
}

// The names a mistyped option is compared with: the long and short forms.
std::vector<std::string_view> option_spellings() {
    std::vector<std::string_view> names;
    for (const OptionRule& rule : option_rules()) {
        if (!rule.short_name.empty()) names.push_back(rule.short_name);
        names.push_back(rule.name);
    }
    return names;
}

// Ends the parse: parse_command_line goes on only while the action is run. The message needs its
// own line break, as it is printed unchanged before the hint about --help.
void refuse(CommandLine& cl, std::string message) {
    cl.action = Action::refused;
    cl.message = std::move(message);
}

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// The finding codes of --ignore, separated by commas, in any letter case.
void take_codes(std::string_view list, CommandLine& cl) {
    if (list.empty()) refuse(cl, "talvero: option '--ignore' needs a finding code (e.g. TVR204)\n");
    for (size_t at = 0; at < list.size();) {
        // With no further comma, find gives npos and min turns that into the list's end; at then
        // becomes size + 1 and the loop stops. In "TVR204,TVR113" the first comma is at 6, so the
        // second code starts at 7.
        const size_t comma = std::min(list.find(',', at), list.size());
        std::string code(list.substr(at, comma - at));
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char above 127 can have.
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!is_finding_code(code)) {
            refuse(cl, "talvero: option '--ignore': no finding has the code '" + code + "'\n");
        }
        cl.options.check_ignore.push_back(code);
        at = comma + 1;
    }
}

// An option's value: the next argument, or what follows its "=".
struct Value {
    std::string_view text;
    bool given = false;
    bool inline_given = false;  // after "="
};

void apply(const OptionRule& rule, const Value& value, CommandLine& cl) {
    RunOptions& options = cl.options;
    switch (rule.option) {
        case Option::help:
            cl.action = Action::help;
            break;
        case Option::version:
            cl.action = Action::version;
            break;
        case Option::no_clear:
            options.no_clear = true;
            break;
        case Option::check:
            options.check = true;
            break;
        case Option::ignore:
            take_codes(value.text, cl);
            break;
        case Option::strict:
            options.check_strict = true;
            break;
        case Option::fix:
            options.check_fix = true;
            break;
        case Option::format:
            if (value.text == "json") {
                options.check_format = CheckFormat::json;
            } else if (value.text == "gcc") {
                options.check_format = CheckFormat::gcc;
            } else if (value.text == "sarif") {
                options.check_format = CheckFormat::sarif;
            } else if (value.text == "text") {
                options.check_format = CheckFormat::text;
            } else {
                refuse(cl, "talvero: option '--format' takes json, text, gcc or sarif\n");
            }
            break;
        case Option::trace:
            options.trace = true;
            break;
        case Option::lsp:
            options.lsp = true;
            break;
        case Option::dap:
            options.dap = true;
            break;
        case Option::codepage:
            // An empty next argument is taken as it stands: no code page, whatever
            // TALVERO_CODEPAGE says.
            if (!value.given || (value.inline_given && value.text.empty())) {
                refuse(cl, "talvero: option '--codepage' needs a code page (e.g. 437)\n");
            }
            options.codepage = std::string(value.text);
            break;
        case Option::end_of_options:
            break;
    }
}

// The option at argv[i] with its value, i moved past the value; nullptr when argv[i] is no
// option. With after_name, "/keep" is never taken as a value: it keeps the files.
const OptionRule* option_at(int argc, const char* const* argv, int& i, Value& value,
                            bool after_name) {
    const std::string_view arg = argv[i];
    if (const OptionRule* rule = option_named(arg)) {
        if (!rule->value.empty() && i + 1 < argc && !(after_name && argv[i + 1] == keep)) {
            value = {argv[++i], true, false};
        }
        return rule;
    }
    const OptionRule* rule = option_with_inline_value(arg, value.text);
    if (rule != nullptr) {
        value.given = value.inline_given = true;
    }
    return rule;
}

// "/keep" in another letter case, with text around it, or typed as an option: most likely
// meant as "/keep".
bool looks_like_keep(std::string_view arg) {
    std::string lowered(arg);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const size_t word = lowered.find_first_not_of("-/");
    return lowered.find(keep) != std::string::npos ||
           (word != 0 && word != std::string::npos && lowered.substr(word) == keep.substr(1));
}

// A mistyped option before NAME, or under --check after it: refused before anything is
// shown, but a script of that name still runs, as it always has.
bool refused_as_option(std::string_view arg, CommandLine& cl) {
    if (arg.empty() || arg[0] != '-') return false;
    if (arg == "-" && cl.options.check) return false;  // the script on standard input
    if (is_regular_file(Folder{}, locate_script(Folder{}, std::string(arg)).path)) return false;
    std::string_view value;
    if (const OptionRule* rule = option_with_inline_value(arg, value); rule != nullptr) {
        refuse(cl, "talvero: option " + quoted(rule->name) + " takes no value\n");
        return true;
    }
    const std::string_view name = arg.substr(0, arg.substr(0, 2) == "--" ? arg.find('=') : arg.size());
    std::string message = "talvero: unknown option " + quoted(arg) + "\n";
    const std::vector<std::string_view> names = option_spellings();
    const std::string_view guess = one_edit_away(name, names);
    if (!guess.empty()) {
        message += "Did you mean " + quoted(guess) + "?\n";
    } else if (looks_like_keep(arg)) {
        message += "Did you mean '/keep', after NAME?\n";
    }
    refuse(cl, message);
    return true;
}

// What follows NAME at argv[name]: "/keep" anywhere, under --check further scripts, and
// arguments that the run leaves unused. Under --check an option there is refused, since the
// status is what a CI job reads and a silently unused --strict would pass a failing script.
void take_after_name(int argc, const char* const* argv, int name, CommandLine& cl) {
    for (int i = name + 1; i < argc && cl.action == Action::run; ++i) {
        const std::string_view arg = argv[i];
        if (arg == keep) {
            cl.options.keep_files = true;
            continue;
        }
        IgnoredArgument ignored{IgnoredArgument::Kind::other, std::string(arg)};
        Value value;
        if (option_at(argc, argv, i, value, true) != nullptr) {
            ignored.kind = IgnoredArgument::Kind::option;
            if (value.given && !value.inline_given) ignored.text += " " + std::string(value.text);
            if (cl.options.check) {
                refuse(cl, "talvero: options go before NAME: " + quoted(ignored.text) +
                               " refused\n");
                return;
            }
        } else if (cl.options.check) {
            if (!refused_as_option(arg, cl)) cl.options.further_scripts.emplace_back(arg);
            continue;
        } else if (looks_like_keep(arg)) {
            ignored.kind = IgnoredArgument::Kind::keep_like;
        }
        cl.ignored.push_back(std::move(ignored));
    }
}

// An option that means something only with --check is refused without it, not left unused.
void refuse_without_check(const std::vector<const OptionRule*>& given, CommandLine& cl) {
    if (cl.options.check) return;
    for (const OptionRule* rule : given) {
        if (rule->needs_check) {
            refuse(cl, "talvero: option " + quoted(rule->name) + " needs --check\n");
            return;
        }
    }
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, const char* codepage_default) {
    CommandLine cl;
    if (codepage_default != nullptr) cl.options.codepage = codepage_default;
    std::vector<const OptionRule*> given;
    int i = 1;
    for (; i < argc && cl.action == Action::run; ++i) {
        Value value;
        const OptionRule* rule = option_at(argc, argv, i, value, false);
        if (rule == nullptr || (rule->value.empty() && value.inline_given)) {
            if (refused_as_option(argv[i], cl)) return cl;
            break;
        }
        if (rule->option == Option::end_of_options) {
            ++i;
            break;
        }
        apply(*rule, value, cl);
        given.push_back(rule);
    }
    if (cl.action != Action::run) return cl;
    refuse_without_check(given, cl);
    if (cl.action != Action::run) return cl;
    if (i < argc) {
        cl.name_given = true;
        cl.options.script_arg = argv[i];
        take_after_name(argc, argv, i, cl);
    }
    if (cl.options.check || cl.options.lsp) cl.options.reference = reference_document();
    return cl;
}

std::string ignored_arguments_note(const CommandLine& cl, bool variables_deleted,
                                   bool returns_deleted) {
    const char* deleted = variables_deleted && returns_deleted ? ": the .var and .ret files were deleted\n"
                          : variables_deleted                 ? ": the .var files were deleted\n"
                          : returns_deleted                   ? ": the .ret files were deleted\n"
                                                              : "\n";
    std::string note;
    for (const IgnoredArgument& arg : cl.ignored) {
        switch (arg.kind) {
            case IgnoredArgument::Kind::keep_like:
                note += "talvero: " + quoted(arg.text) + " is not /keep" + deleted;
                break;
            case IgnoredArgument::Kind::option:
                note += "talvero: options go before NAME: " + quoted(arg.text) + " ignored\n";
                break;
            case IgnoredArgument::Kind::other:
                note += "talvero: argument " + quoted(arg.text) + " ignored\n";
                break;
        }
    }
    return note;
}

// The language reference: installed beside the binary, else the source tree's when this is the
// binary of a build directory.
std::string reference_document() {
    std::string installed = file_beside_executable(TALVERO_DOCDIR_FROM_BINDIR "/language.md");
    if (!installed.empty()) return installed;
#ifdef TALVERO_SOURCE_REFERENCE
    std::string sources = file_beside_executable(TALVERO_SOURCE_REFERENCE);
    if (!sources.empty()) return sources;
#endif
    return {};
}

std::string help_text() {
    return help_head + option_lines() + help_tail +
           edition_help_documents(TALVERO_DOCDIR_FROM_BINDIR);
}
