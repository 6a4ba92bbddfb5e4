// GotoTargets: the label lines of the walk, those inside a do ... doend body left out.
#include "dap/goto_targets.h"

#include "core/commands.h"
#include "diag/script_walker.h"

bool GotoTargets::read(const std::string& path) {
    labels_.clear();
    loops_.clear();
    ScriptWalker walker;
    if (!walker.open(path.c_str())) return false;
    WalkRead r;
    std::vector<int64_t> open_dos;
    while (walker.next(r)) {
        if (!r.new_command || r.continues) continue;
        const Command command = walker.state().command;
        if (command == Command::label) {
            labels_[r.line] = {r.line, std::string(r.lowered.view())};
        } else if (command == Command::do_loop) {
            open_dos.push_back(r.line);
        } else if (command == Command::doend && !open_dos.empty()) {
            loops_.emplace_back(open_dos.back(), r.line);
            open_dos.pop_back();
        }
    }
    // A do with no doend holds everything after it.
    for (int64_t do_line : open_dos) loops_.emplace_back(do_line, INT64_MAX);
    return true;
}

const GotoTarget* GotoTargets::at(int64_t line) const {
    auto found = labels_.find(line);
    if (found == labels_.end()) return nullptr;
    for (const auto& [do_line, doend_line] : loops_) {
        if (line > do_line && line < doend_line) return nullptr;
    }
    return &found->second;
}

int64_t GotoTargets::landing(const std::string& label) const {
    for (const auto& [line, target] : labels_) {
        if (target.label == label) return line;
    }
    return 0;
}
