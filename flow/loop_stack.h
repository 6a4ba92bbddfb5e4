// LoopStack and the counted-loop commands do and doend.
#pragma once

#include <cstdint>

#include "core/fatal.h"

class Interpreter;

struct LoopEntry {
    int16_t count = 0;     // passes still to run, the current one included
    int64_t position = 0;  // start of the line after the do line
};

struct LoopStack {
    static constexpr int capacity = 20;
    LoopEntry entries[capacity];
    int16_t depth = 0;
};

Next run_do(Interpreter& in);
Next run_doend(Interpreter& in);
