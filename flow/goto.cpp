// goto: no label table; every jump searches the script again from the program start.
#include "flow/goto.h"

#include <cstdint>

#include "core/interpreter.h"
#include "core/text.h"

// Reads the next non-empty candidate into arg_line. A candidate "goto" is the keyword line
// of another goto, so its target line is passed over uncompared. False at the end of the text.
static bool read_candidate(ScriptReader& script, LineBuffer& candidate) {
    for (;;) {
        script.read_lowered(candidate);
        if (candidate == "goto") {
            do {
                script.read_lowered(candidate);
            } while (candidate.empty() && !script.failed());
            continue;
        }
        if (script.failed()) return false;
        if (!candidate.empty()) return true;
    }
}

Next run_goto(Interpreter& in) {
    if (!in.script.require_line(in.cmd_line, trim_lower, "GOTO LABEL not found!\n")) {
        return Next::abort;
    }
    ScriptReader& script = in.script;
    script.seek(in.program_start);
    int16_t matches = 0;
    int32_t resume = 0;
    while (!script.failed()) {
        if (!read_candidate(script, in.arg_line)) {
            return fatal_exit({"LABEL \"", in.cmd_line.view(), "\" not found!\n"});
        }
        resume = script.tell();
        if (in.cmd_line.view() == in.arg_line.view()) {
            matches = 1;
            break;
        }
    }
    // Only a failed seek to the program start or a failed tell gets here without a match.
    if (matches == 0) return fatal_exit({"LABEL \"", in.cmd_line.view(), "\" NOT FOUND!\n"});
    script.seek(resume);
    return Next::loop_head;
}
