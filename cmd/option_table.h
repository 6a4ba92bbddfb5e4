// The options of the command line, written once: parsing, the rule for what follows NAME,
// suggestions, --help and the bash completion all read this table.
#pragma once

#include <span>
#include <string_view>

enum class Option {
    help,
    version,
    no_clear,
    check,
    ignore,
    strict,
    fix,
    format,
    trace,
    lsp,
    dap,
    codepage,
    end_of_options,
};

struct OptionRule {
    Option option;
    std::string_view name;        // the long form, such as "--codepage"
    std::string_view short_name;  // such as "-h"; empty when there is none
    // What --help calls the value, such as "CP"; empty for an option that takes none. A value
    // follows as the next argument or after "=".
    std::string_view value;
    bool needs_check;  // means something only with --check, and is refused without it
    // The --help text; each "\n" starts a further line of it.
    std::string_view help;
    // The values the completion offers, separated by blanks.
    std::string_view completion;
    // Further spellings taken as this option, separated by blanks, which --help leaves out:
    // the habits of other systems.
    std::string_view also;
};

// In the order of --help.
std::span<const OptionRule> option_rules();

// The rule of the option typed exactly so (its long or short form, or another spelling of
// it); nullptr when there is none.
const OptionRule* option_named(std::string_view typed);

// The rule of a long option followed by "=" and a value, "--codepage=437", with value set to
// what follows the "=", whether the option takes a value or not; nullptr when typed is none.
const OptionRule* option_with_inline_value(std::string_view typed, std::string_view& value);
