// The option table of the command line.
#include "cmd/option_table.h"

namespace {

constexpr OptionRule rules[] = {
    {Option::help, "--help", "-h", "", false, "show this text and exit", "", "-? /?"},
    {Option::version, "--version", "-V", "", false, "show the version and exit", "", ""},
    {Option::no_clear, "--no-clear", "", "", false,
     "never clear the screen (start-up and newscreen)", "", ""},
    {Option::check, "--check", "", "", false,
     "report the script's mistakes as FILE:LINE: findings;\n"
     "run nothing; every further NAME is checked too",
     "", ""},
    {Option::ignore, "--ignore", "", "CODES", true,
     "with --check: findings of these codes (TVR204,TVR113)\n"
     "are silenced, and only counted",
     "", ""},
    {Option::strict, "--strict", "", "", true,
     "with --check: warnings count as errors for the status", "", ""},
    {Option::fix, "--fix", "", "", true,
     "with --check: make the sure fixes in the script's\n"
     "file, and say what changed",
     "", ""},
    {Option::format, "--format", "", "FORM", true,
     "with --check: json (one document), gcc (with\n"
     "columns), sarif (SARIF 2.1.0) or text (the default)",
     "json text gcc sarif", ""},
    {Option::trace, "--trace", "", "", false,
     "show each command line run, as FILE:LINE: TEXT, on\n"
     "standard error",
     "", ""},
    {Option::lsp, "--lsp", "", "", false,
     "serve the Language Server Protocol on standard input\n"
     "and output, for an editor; runs nothing",
     "", ""},
    {Option::dap, "--dap", "", "", false,
     "serve the Debug Adapter Protocol on standard input and\n"
     "output: the script that launch names, run under an\n"
     "editor's debugger",
     "", ""},
    {Option::codepage, "--codepage", "", "CP", false,
     "the script's text is in DOS code page CP (437, 850,\n"
     "...): shown in the terminal's character set, typed\n"
     "text stored in CP (default: TALVERO_CODEPAGE)",
     "437 850", ""},
    {Option::end_of_options, "--", "", "", false, "end of options: the next argument is NAME",
     "", ""},
};

// True when word is one of the blank-separated words of list.
bool among(std::string_view word, std::string_view list) {
    while (!list.empty()) {
        const size_t blank = list.find(' ');
        if (list.substr(0, blank) == word) return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

std::span<const OptionRule> option_rules() { return rules; }

const OptionRule* option_named(std::string_view typed) {
    if (typed.empty()) return nullptr;
    for (const OptionRule& rule : rules) {
        if (typed == rule.name || typed == rule.short_name || among(typed, rule.also)) {
            return &rule;
        }
    }
    return nullptr;
}

const OptionRule* option_with_inline_value(std::string_view typed, std::string_view& value) {
    const size_t equals = typed.find('=');
    if (typed.substr(0, 2) != "--" || equals == std::string_view::npos) return nullptr;
    const std::string_view name = typed.substr(0, equals);
    for (const OptionRule& rule : rules) {
        if (name == rule.name && rule.option != Option::end_of_options) {
            value = typed.substr(equals + 1);
            return &rule;
        }
    }
    return nullptr;
}
