// System command lines: an external program started with parameters from the script and value files.
#pragma once

#include "core/fatal.h"
#include "core/line_buffer.h"

class Interpreter;

// Slot 0 is the program-name position and stays empty; slots 1 to 7 hold the parameters.
struct ParameterTable {
    static constexpr int slot_count = 8;
    LineBuffer slots[slot_count];
    void clear() {
        for (LineBuffer& slot : slots) slot.clear();
    }
};

Next run_system_command(Interpreter& in);
