// goto: every jump has the result of a search from the program start; completed searches are
// remembered while the script file stays as it was.
#include "flow/goto.h"

#include <cstdint>

#include "core/interpreter.h"
#include "core/text.h"

// Passes over the next non-empty line: the target line of a goto, never a candidate.
static void skip_target_line(ScriptReader& script, LineBuffer& spill) {
    std::string_view line;
    while (script.next_line(line, spill)) {
        if (!trim_view(line).empty()) return;
    }
}

// Each candidate is compared where it lies, trimmed and against the lowered target: the same
// test as trim_lower and a byte compare, so the first equal line is the one a copy would find.
SearchEnd search_target(ScriptReader& script, int64_t start, std::string_view target,
                        LineBuffer& spill, int64_t& resume) {
    script.seek(start);
    while (!script.failed()) {
        std::string_view line;
        do {
            if (!script.next_line(line, spill)) return SearchEnd::end_of_text;
            line = trim_view(line);
            if (equals_lowered(line, "goto")) {
                skip_target_line(script, spill);
                line = {};
            }
        } while (line.empty());
        resume = script.tell();
        // A position that cannot be told is no match: the search goes on to its failed end.
        if (!script.failed() && equals_lowered(line, target)) return SearchEnd::found;
    }
    return SearchEnd::stream_failed;
}

bool JumpCache::holds_for(const FileIdentity& now) {
    if (jumps_.empty() || now == identity_) {
        identity_ = now;
        return true;
    }
    jumps_.clear();
    identity_ = now;
    return false;
}

bool JumpCache::find(std::string_view target, int64_t& resume) const {
    auto hit = jumps_.find(std::string(target));
    if (hit == jumps_.end()) return false;
    resume = hit->second;
    return true;
}

void JumpCache::add(std::string_view target, int64_t resume) {
    if (jumps_.size() >= capacity) jumps_.clear();
    jumps_.emplace(target, resume);
}

// Exact: an answer is kept only from a search that completed, and only while the script
// shows the same identity and times and no program or keyboard read has run since
// (the interpreter forgets the answers then); the same bytes give the same first match.
Next run_goto(Interpreter& in) {
    if (!in.script.require_line(in.cmd_line, trim_lower, "GOTO LABEL not found!\n")) {
        return Next::abort;
    }
    ScriptReader& script = in.script;
    const std::string_view target = in.cmd_line.view();
    FileIdentity now;
    const bool known = script.identity(now);
    // A script changed by another process is read afresh, for the search as for the rest.
    if (known && !in.jumps.holds_for(now)) script.drop_buffer();
    int64_t resume = 0;
    if (!(known && in.jumps.find(target, resume))) {
        SearchEnd end = search_target(script, in.program_start, target, in.arg_line, resume);
        if (end == SearchEnd::end_of_text)
            return script.fail({"LABEL \"", target, "\" not found!\n"});
        if (end == SearchEnd::stream_failed) {
            return script.fail({"LABEL \"", target, "\" NOT FOUND!\n"});
        }
        if (known) in.jumps.add(target, resume);
    }
    script.seek(resume);
    return Next::loop_head;
}
