// The script fixer: talvero --check --fix, the sure fixes of a script written into its file.
#pragma once

#include <string>
#include <vector>

#include "diag/checker.h"
#include "platform/output.h"

// The sure fixes of the script text: one for each finding that has exactly one.
std::vector<Fix> sure_fixes(const std::vector<Finding>& findings);

// Checks the script NAME stands for and makes its sure fixes, checking again after each round
// until none is left; writes the file once, as a value is written (a temporary file with the
// file's mode, owner, group and access list, renamed over it), and refuses where it could only
// be written in place through one of several names. Says on out what it changed, a line per
// fix "FILE:LINE: fixed: TITLE", then one line of what it did. The status: 0 when the file
// holds its fixes or needs none, 1 when they cannot be written, 2 when it cannot be read.
int fix_script(Output& out, const CheckSettings& settings, const std::string& name);
