// RunOptions: what the command line asks of one run, parsed once by the front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunOptions {
    std::string script_arg;   // the script's name as typed; empty when none was given
    bool keep_files = false;  // "/keep" after the name
    bool no_clear = false;    // never clear the screen
    bool check = false;       // find the script's mistakes, run nothing
    std::vector<std::string> further_scripts;  // more names to check after script_arg
    bool trace = false;    // show each command line on standard error as it runs
    // --check: codes silenced, warnings counted as errors, one JSON document for the report.
    std::vector<std::string> check_ignore;
    bool check_strict = false;
    bool check_json = false;
    bool lsp = false;      // serve the language server protocol on standard input and output
    std::string codepage;  // the script's code page; empty for bytes as they are
    // The folder the script is looked up in, its value and return files are kept in and its
    // programs run in; empty for the process's current directory.
    std::string folder;
    // The most turns of the main loop, 0 for no bound; a run that reaches it stops there,
    // without the end-of-run step, with status 0. A fuzzer bounds endless loops so.
    int64_t turn_limit = 0;
};
