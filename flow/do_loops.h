// The counted-loop commands do and doend, and the LoopStack of the loops open.
#pragma once

#include <cstdint>

#include "core/run_state.h"

struct LoopEntry {
    int16_t count = 0;     // passes still to run, the current one included
    int64_t position = 0;  // start of the line after the do line
};

struct LoopStack {
    static constexpr int capacity = loop_limit;
    LoopEntry entries[capacity];
    int16_t depth = 0;
};

Next run_do(RunState& run, LoopStack& loops);
Next run_doend(RunState& run, LoopStack& loops);
