// Counted loops: do saves the position of its body, doend seeks back while passes remain.
#include "flow/do_loops.h"

#include "core/text.h"

Next run_do(RunState& run, LoopStack& loops) {
    // Refused before anything is read, so the table is never written past its end.
    if (loops.depth >= LoopStack::capacity) return run.fail(message::too_many_loops);
    // Taken before the count line is read: every pass reads the count line again as a line
    // that does nothing, together with any empty lines before it.
    int64_t position = run.script.tell();
    if (!CommandLines(run, Command::do_loop).read(run.cmd_line)) return Next::abort;
    LoopEntry& entry = loops.entries[loops.depth];
    entry.position = position;
    // The low 16 bits of the 32-bit value, read as signed: 32768 becomes -32768.
    entry.count = static_cast<int16_t>(leading_integer(run.cmd_line.text));
    loops.depth = static_cast<int16_t>(loops.depth + 1);
    return Next::loop_head;
}

// Acts on the innermost open loop, wherever the doend line stands: a loop left by goto is
// still innermost.
Next run_doend(RunState& run, LoopStack& loops) {
    if (loops.depth > 0) {
        LoopEntry& entry = loops.entries[loops.depth - 1];
        // Wraps: -32768 becomes 32767, so that count gives 32768 passes.
        entry.count = static_cast<int16_t>(entry.count - 1);
        if (entry.count > 0) {
            run.script.seek(entry.position);
        } else {
            loops.depth = static_cast<int16_t>(loops.depth - 1);
        }
    }
    // The one command after which the chain's last test decides: the keyword left in cmd_line
    // matches no other test, and a reader that the seek back failed ends the run normally.
    return run.script.failed() ? Next::end_run : Next::loop_head;
}
