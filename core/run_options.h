// RunOptions: what the command line asks of one run, parsed once by the front end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The form of a --check report: compiler lines, with a column for editors that want one, one
// JSON document, or SARIF for code scanning.
enum class CheckFormat : uint8_t { text, json, gcc, sarif };

struct RunOptions {
    std::string script_arg;   // the script's name as typed; empty when none was given
    bool keep_files = false;  // "/keep" after the name
    bool no_clear = false;    // never clear the screen
    bool check = false;       // find the script's mistakes, run nothing
    std::vector<std::string> further_scripts;  // more names to check after script_arg
    bool trace = false;    // show each command line on standard error as it runs
    // --check: codes silenced, warnings counted as errors, the report's form, and the
    // reference whose sections the findings link to (empty when there is none to link to).
    std::vector<std::string> check_ignore;
    bool check_strict = false;
    bool check_fix = false;  // make the sure fixes in the script's file instead of reporting
    CheckFormat check_format = CheckFormat::text;
    std::string reference;
    bool lsp = false;      // serve the language server protocol on standard input and output
    bool dap = false;      // serve the debug adapter protocol on standard input and output
    std::string codepage;  // the script's code page; empty for bytes as they are
    // The folder the script is looked up in, its value and return files are kept in and its
    // programs run in; empty for the process's current directory.
    std::string folder;
    // The script's bytes held in memory (an editor's buffer, a page's text area), which outlive
    // the run; script_arg is then only the name it is shown by. Else the script is the file
    // script_arg names.
    bool script_in_memory = false;
    std::string_view script_text;
    // The most turns of the main loop, 0 for no bound; a run that reaches it stops there,
    // without the end-of-run step, with status 0. A fuzzer bounds endless loops so.
    int64_t turn_limit = 0;
};
