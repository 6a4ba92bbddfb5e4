// The report of talvero --check: the compiler form on standard output, or one JSON document.
#pragma once

#include <string>
#include <vector>

#include "core/run_options.h"

// Checks each script named, as a run would find it, and reports: per finding a line
// "FILE:LINE: error|warning: MESSAGE [CODE]" (and "FILE:LINE: note: TEXT" lines), then one
// summary line per script; with check_json, one JSON document instead. The status is the
// worst of all: 0 clean, 1 with errors (warnings too under check_strict), 2 when a script
// cannot be read.
int check_scripts(const RunOptions& options, const std::vector<std::string>& names);
// The one script of the options.
inline int check_script(const RunOptions& options) {
    return check_scripts(options, {options.script_arg});
}
