// The checker: a script's mistakes found without running it (talvero --check).
#pragma once

#include "core/run_options.h"

// Reads the script of the options as a run would find and read it, and reports each
// finding on standard output, then a summary line. Reads no value file, writes none, starts
// nothing. Status 0 without errors, 1 with errors or when standard output failed (said on
// standard error), 2 when the script cannot be read.
int check_script(const RunOptions& options);
