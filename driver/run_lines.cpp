// RunLines: the run's positions as line numbers, by the run's own rule of what a command line is.
#include "driver/run_lines.h"

#include "core/commands.h"
#include "core/text.h"

// The run dropped what it had read ahead (a program or a keyboard read ran, the script
// changed): what was read ahead here, and the lines counted, may be stale too.
void RunLines::follow(const ScriptReader& script) {
    if (known_ && script.buffer_drops() == drops_) return;
    reader_.open_shared(script.bytes());
    lines_.open_shared(script.bytes());
    drops_ = script.buffer_drops();
    known_ = true;
}

int64_t RunLines::next_command(const ScriptReader& script, int64_t pos) {
    if (script.failed()) return 0;
    follow(script);
    reader_.seek(pos);
    for (;;) {
        reader_.read_lowered(line_);
        if (reader_.failed()) return 0;
        const std::string_view line = line_.view();
        if (line.empty() || is_inert(line)) continue;
        const Command command = command_of(line);
        if (command != Command::none && command != Command::label) {
            return lines_.line_of_read_ending(reader_.tell());
        }
    }
}

int64_t RunLines::last_line(const ScriptReader& script) {
    follow(script);
    return lines_.last_line();
}

int64_t RunLines::line_before(const ScriptReader& script, int64_t pos) {
    if (pos <= 0) return 1;
    follow(script);
    return lines_.line_of_read_ending(pos);
}
