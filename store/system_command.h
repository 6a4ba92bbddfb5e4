// System command lines: an external program started with parameters from the script and files.
#pragma once

#include "core/fatal.h"
#include "core/line_buffer.h"

class Interpreter;

// Slot 0 is the program-name position and stays empty; slots 1 to 7 hold the parameters.
// A slot holds a whole line, so a long parameter reaches the program uncut.
struct ParameterTable {
    static constexpr int slot_count = 8;
    static constexpr int parameter_limit = slot_count - 1;
    LineBuffer slots[slot_count];
    void clear() {
        for (LineBuffer& slot : slots) slot.clear();
    }
};

Next run_system_command(Interpreter& in);
