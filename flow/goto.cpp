// goto: every jump has the result of a search from the program start; completed searches are
// remembered while the script file stays as it was.
#include "flow/goto.h"

#include <cstdint>

#include "core/text.h"

// Each candidate is compared where it lies, trimmed and against the lowered target: the same
// test as trim_lower and a byte compare, so the first equal line is the one a copy would find.
SearchEnd search_target(ScriptReader& script, int64_t start, std::string_view target,
                        LineBuffer& spill, int64_t& resume) {
    script.seek(start);
    if (script.failed()) return SearchEnd::stream_failed;
    GotoRule rule(target);
    for (;;) {
        std::string_view line;
        if (!script.next_line(line, spill)) return SearchEnd::end_of_text;
        const GotoRule::Line taken = rule.take(trim_view(line));
        if (taken == GotoRule::Line::passed_over) continue;
        resume = script.tell();
        // A position that cannot be told is no match: the search ends failed.
        if (script.failed()) return SearchEnd::stream_failed;
        if (taken == GotoRule::Line::target) return SearchEnd::found;
    }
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
Next run_goto(RunState& run, JumpCache& jumps) {
    if (!CommandLines(run, Command::go_to).read(run.cmd_line)) return Next::abort;
    ScriptReader& script = run.script;
    const std::string_view target = run.cmd_line.view();
    FileIdentity now;
    const bool known = script.identity(now);
    // A script changed by another process is read afresh, for the search as for the rest.
    if (known && !jumps.holds_for(now)) script.drop_buffer();
    int64_t resume = 0;
    if (!(known && jumps.find(target, resume))) {
        SearchEnd end = search_target(script, run.program_start, target, run.arg_line, resume);
        if (end != SearchEnd::found) {
            const bool missing = end == SearchEnd::end_of_text;
            return run.script_fails(missing ? message::label_not_found : message::label_unreadable,
                                    target);
        }
        if (known) jumps.add(target, resume);
    }
    script.seek(resume);
    return Next::loop_head;
}
