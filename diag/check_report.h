// The report of talvero --check: the compiler form on standard output, or one JSON document.
#pragma once

#include <string>
#include <vector>

#include "core/run_options.h"
#include "platform/platform.h"

// Checks script_arg and each of further_scripts, as a run would find them, and reports: per
// finding a line "FILE:LINE: error|warning: MESSAGE [CODE]" (and "FILE:LINE: note: TEXT"),
// FILE named as on disk, then one summary line for all; with check_json, one JSON document
// instead. The status is the worst of all: 0 clean, 1 with errors (warnings too under
// check_strict) or a failed write, 2 when a script cannot be read.
int check_script(const RunOptions& options);
// The same check as an entry of its own: the report goes to the platform's output.
int check_script(Platform& platform, const RunOptions& options);
