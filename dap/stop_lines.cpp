// StopLines: the command lines of the walk, and the checker's reach of each.
#include "dap/stop_lines.h"

#include <vector>

#include "diag/reach.h"
#include "diag/script_walker.h"

namespace {

// A line that the main loop passes over (a label, free text) runs nothing to stop before.
bool runs_something(Command command) {
    return command != Command::none && command != Command::label;
}

// One of the five lines after an if, added to what the if compares.
void take_condition_part(const WalkRead& r, ConditionText& c) {
    if (r.blank) return;
    const std::string text(r.lowered.view());
    switch (r.part) {
        case Part::first_kind:
            c.first = text;
            break;
        case Part::first_name:
            c.first += " " + text;
            break;
        case Part::comparison:
            c.comparison = text;
            break;
        case Part::second_kind:
            c.second = text;
            break;
        case Part::second_name:
            c.second += " " + text;
            break;
        default:
            break;
    }
}

}  // namespace

bool StopLines::read(const std::string& path) {
    commands_.clear();
    ScriptWalker walker;
    Reach reach;
    if (!walker.open(path.c_str())) return false;
    const bool followed = reach.run(walker);
    WalkRead r;
    std::vector<int64_t> open_dos;
    ConditionText* condition = nullptr;
    while (walker.next(r)) {
        const Command command = walker.state().command;
        if (condition != nullptr && !r.new_command) take_condition_part(r, *condition);
        if (r.new_command) condition = nullptr;
        if (r.new_command && command == Command::if_condition) condition = &conditions_[r.line];
        if (!r.new_command || r.continues || !runs_something(command)) continue;
        commands_[r.line] = {command, !followed || reach.reached(walker.position())};
        if (command == Command::do_loop) open_dos.push_back(r.line);
        if (command == Command::doend && !open_dos.empty()) {
            loop_ends_[open_dos.back()] = r.line;
            open_dos.pop_back();
        }
    }
    if (!followed) return true;
    for (const OffFrameEntry& entry : reach.off_frame()) {
        reach.follow(entry, [this](const WalkRead& read, ScriptWalker& at) {
            if (read.new_command && !read.continues && runs_something(at.state().command)) {
                commands_[read.line] = {at.state().command, true};
            }
        });
    }
    return true;
}

PlacedBreakpoint StopLines::place(int64_t line) const {
    auto at = commands_.lower_bound(line);
    if (at == commands_.end()) {
        return {false, line, "no command at or after this line: a run stops nowhere here"};
    }
    if (!at->second.reached && at->first == line) {
        return {false, line,
                "no run reaches this command: the script's jumps and conditions never lead here"};
    }
    if (!at->second.reached) {
        return {false, line,
                "no run reaches the command on line " + std::to_string(at->first) +
                    ": the script's jumps and conditions never lead there"};
    }
    return {true, at->first, at->first == line ? "" : "moved to the next command line"};
}

bool StopLines::outside_loop(int64_t do_line, int64_t line) const {
    auto end = loop_ends_.find(do_line);
    return end != loop_ends_.end() && (line < do_line || line > end->second);
}

ConditionText StopLines::condition_at(int64_t line) const {
    auto at = conditions_.find(line);
    return at == conditions_.end() ? ConditionText{} : at->second;
}

Command StopLines::command_at(int64_t line) const {
    auto at = commands_.find(line);
    return at == commands_.end() ? Command::none : at->second.command;
}
