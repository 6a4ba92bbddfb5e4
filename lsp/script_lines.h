// ScriptLines: each line of a script with what the run's reading takes it as, for the
// editor's views of it (folding, semantic tokens, completion, rename).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.h"

struct ScriptLine {
    int64_t line = 0;  // 1-based
    Part part = Part::command;
    Command command = Command::none;  // the command the line belongs to
    int64_t command_line = 0;
    bool new_command = false;
    bool blank = false;
    bool ends_block = false;
    bool literal = false;      // an if's operand that is a value
    bool return_file = false;  // an if's operand that names a return file
    std::string lowered;   // trimmed and lowered
};

// The lines as the walk with no jump reads them: one entry a physical line, the first read of
// a line read in pieces.
std::vector<ScriptLine> script_lines(std::string_view text);

// A line that names a variable's .var file: the name of variable, userinput and
// viewvariable, and an if's operand of kind variable.
bool names_a_variable(const ScriptLine& l);
