// Counted loops: do saves the position of its body, doend seeks back while passes remain.
#include "flow/loop_stack.h"

#include "core/interpreter.h"
#include "core/text.h"

Next run_do(Interpreter& in) {
    LoopStack& loops = in.loops;
    // Refused before anything is read, so the table is never written past its end.
    if (loops.depth >= LoopStack::capacity) return fatal_exit("TOO MANY NESTED DO LOOPS!\n");
    // Taken before the count line is read: every pass reads the count line again as a line
    // that does nothing, together with any empty lines before it.
    int64_t position = in.script.tell();
    if (!in.script.require_line(in.cmd_line, trim_lower, "DO TIMES # not found\n")) {
        return Next::abort;
    }
    LoopEntry& entry = loops.entries[loops.depth];
    entry.position = position;
    // The low 16 bits of the 32-bit value, read as signed: 32768 becomes -32768.
    entry.count = static_cast<int16_t>(leading_integer(in.cmd_line.text));
    loops.depth = static_cast<int16_t>(loops.depth + 1);
    return Next::loop_head;
}

// Acts on the innermost open loop, wherever the doend line stands: a loop left by goto is
// still innermost.
Next run_doend(Interpreter& in) {
    LoopStack& loops = in.loops;
    if (loops.depth == 0) return Next::next_test;
    LoopEntry& entry = loops.entries[loops.depth - 1];
    // Wraps: -32768 becomes 32767, so that count gives 32768 passes.
    entry.count = static_cast<int16_t>(entry.count - 1);
    if (entry.count > 0) {
        // A failed seek leaves the reader failed, and the driver then ends the run normally.
        in.script.seek(entry.position);
    } else {
        loops.depth = static_cast<int16_t>(loops.depth - 1);
    }
    return Next::next_test;
}
