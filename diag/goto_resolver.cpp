// GotoResolver: the run's goto rule over the walked script, every target found in one walk.
#include "diag/goto_resolver.h"

#include "diag/line_hints.h"
#include "flow/goto.h"

bool GotoResolver::open(const ScriptWalker& script, int64_t program_start, const WalkState& start) {
    program_start_ = program_start;
    start_ = start;
    remembered_count_ = next_slot_ = 0;
    indexed_.clear();
    landings_.clear();
    if (!walker_.open_beside(script)) return false;
    read_targets();
    find_targets();
    find_near_labels();
    return true;
}

// The first pass: the lines that a search passes over as the targets of "goto" lines.
void GotoResolver::read_targets() {
    ScriptReader reader(ReaderRole::script);
    reader.open_shared(walker_.bytes());
    reader.seek(program_start_);
    LineBuffer line;
    bool target_next = false;
    for (;;) {
        reader.read_line(line);
        if (reader.failed()) break;
        trim_lower(line.text);
        if (line.empty()) continue;
        if (target_next) {
            if (indexed_.emplace(std::string(line.view()), landings_.size()).second) {
                landings_.emplace_back();
            }
            target_next = false;
        } else {
            target_next = line == keyword::go_to;
        }
    }
}

void GotoResolver::take_landing(GotoLanding& landing, const WalkRead& read) {
    landing.found = true;
    landing.line = read.line;
    landing.part = read.part;
    landing.ends_block = read.ends_block;
    landing.block_line = walker_.state().command_line;
    landing.loops = walker_.state().loops;
    landing.resume = walker_.position();
    landing.after = walker_.state();
}

// The second pass: the walk a search makes, once, each target taken at its first candidate;
// it ends as soon as every target is found.
void GotoResolver::find_targets() {
    size_t left = landings_.size();
    if (left == 0) return;
    walker_.restart(program_start_, start_);
    GotoRule candidates("");  // an empty target is no line: each line is passed over or differs
    std::string key;
    WalkRead read;
    while (left > 0 && walker_.next(read)) {
        if (candidates.take(read.text.view()) == GotoRule::Line::passed_over) continue;
        key.assign(read.lowered.view());
        auto at = indexed_.find(key);
        if (at == indexed_.end() || landings_[at->second].found) continue;
        take_landing(landings_[at->second], read);
        --left;
    }
}

// A label line one edit from the target, or the target with its colon.
static bool is_near_label(std::string_view line, std::string_view target) {
    if (line.empty() || line.back() != ':') return false;
    if (line.substr(0, line.size() - 1) == target) return true;
    // The colon counts in the comparison here. Targets under three characters are left out, as one
    // edit could turn them into too many unrelated labels.
    return target.size() >= 3 && one_edit_apart(line, target);
}

// The third pass, for the missing targets only: the first candidate near each, as the search
// meets them. A near line is at most one longer or shorter than the target, so the missing
// targets are looked at by their length.
void GotoResolver::find_near_labels() {
    std::unordered_map<size_t, std::vector<size_t>> missing;  // by length
    size_t left = 0;
    for (const auto& [target, at] : indexed_) {
        if (landings_[at].found) continue;
        missing[target.size()].push_back(at);
        ++left;
    }
    if (left == 0) return;
    std::vector<const std::string*> names(landings_.size());
    for (const auto& [target, at] : indexed_) names[at] = &target;
    ScriptReader reader(ReaderRole::script);
    reader.open_shared(walker_.bytes());
    reader.seek(program_start_);
    GotoRule candidates("");
    LineBuffer line;
    while (left > 0) {
        reader.read_line(line);
        if (reader.failed()) break;
        trim(line.text);
        if (candidates.take(line.view()) == GotoRule::Line::passed_over || line.last() != ':') {
            continue;
        }
        trim_lower(line.text);
        const std::string_view label = line.view();
        for (size_t length = label.size() - 1; length <= label.size() + 1; ++length) {
            auto bucket = missing.find(length);
            if (bucket == missing.end()) continue;
            for (size_t at : bucket->second) {
                GotoLanding& landing = landings_[at];
                if (!landing.near.empty() || !is_near_label(label, *names[at])) continue;
                landing.near = std::string(label);
                --left;
            }
        }
    }
}

GotoLanding GotoResolver::search(const LineBuffer& target) {
    walker_.restart(program_start_, start_);
    GotoLanding landing;
    WalkRead read;
    GotoRule rule(target.view());
    while (walker_.next(read)) {
        const GotoRule::Line line = rule.take(read.text.view());
        if (line == GotoRule::Line::differs && landing.near.empty() &&
            is_near_label(read.lowered.view(), target.view())) {
            landing.near = std::string(read.lowered.view());
        }
        if (line != GotoRule::Line::target) continue;
        take_landing(landing, read);
        break;
    }
    return landing;
}

const GotoLanding& GotoResolver::resolve(const LineBuffer& target) {
    auto at = indexed_.find(std::string(target.view()));
    if (at != indexed_.end()) return landings_[at->second];
    for (int i = 0; i < remembered_count_; ++i) {
        if (remembered_[i].target == target.view()) return remembered_[i].landing;
    }
    Remembered& slot = remembered_[next_slot_];
    next_slot_ = (next_slot_ + 1) % remembered_capacity;
    if (remembered_count_ < remembered_capacity) ++remembered_count_;
    slot.target = std::string(target.view());
    slot.landing = search(target);
    return slot.landing;
}
