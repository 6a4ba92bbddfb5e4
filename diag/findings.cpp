// Findings: held in line order, given a code, silenced or counted, and passed to the sink.
#include "diag/findings.h"

#include <algorithm>

#include "diag/finding_codes.h"

void Findings::put(Finding& f) {
    put_aside_before(f.line);
    if (silenced(f)) {
        ++silenced_;
        return;
    }
    ++(f.error ? errors_ : warnings_);
    sink_.take(f);
}

bool Findings::silenced(const Finding& f) const {
    auto names = [&](const std::vector<std::string>& codes) {
        return std::find(codes.begin(), codes.end(), f.code) != codes.end();
    };
    if (names(everywhere_)) return true;
    for (const Silenced& s : silenced_lines_) {
        if (f.line >= s.from && f.line < s.to && names(s.codes)) return true;
    }
    return false;
}

void Findings::spell(const std::vector<FixRequest>& fixes, Finding& f) const {
    for (const FixRequest& request : fixes) {
        Fix fix;
        if (spell_fix(bytes_, request, fix)) f.fixes.push_back(std::move(fix));
    }
}

void Findings::add(int64_t line, Code code, std::string message, std::vector<std::string> notes,
                   const std::vector<FixRequest>& fixes) {
    Finding f(line, code, std::move(message), std::move(notes));
    spell(fixes, f);
    add(std::move(f));
}

void Findings::add(Finding f) {
    if (aside_mode_) {
        auto after = std::upper_bound(aside_.begin(), aside_.end(), f.line,
                                      [](int64_t l, const Finding& h) { return l < h.line; });
        aside_.insert(after, std::move(f));
    } else if (holding_) {
        // In line order: a finding about a command may come after those about its lines.
        auto after = std::upper_bound(held_.begin(), held_.end(), f.line,
                                      [](int64_t l, const Finding& h) { return l < h.line; });
        held_.insert(after, std::move(f));
    } else {
        put(f);
    }
}

void Findings::put_aside_before(int64_t line) {
    size_t n = 0;
    while (n < aside_.size() && aside_[n].line <= line) ++n;
    if (n == 0) return;
    std::vector<Finding> due(std::make_move_iterator(aside_.begin()),
                             std::make_move_iterator(aside_.begin() + static_cast<long>(n)));
    // Erased before the loop because put() calls back into this method: entries still in aside_
    // would be found due again, without end.
    aside_.erase(aside_.begin(), aside_.begin() + static_cast<long>(n));
    for (Finding& f : due) put(f);
}

void Findings::release_aside() { put_aside_before(INT64_MAX); }

void Findings::hold() {
    release();
    holding_ = true;
}

void Findings::release(const Finding* settled) {
    Finding last = settled != nullptr ? *settled : Finding{};
    bool placed = settled == nullptr;
    for (Finding& f : held_) {
        if (!placed && f.line > last.line) {
            put(last);
            placed = true;
        }
        put(f);
    }
    if (!placed) put(last);
    held_.clear();
    holding_ = false;
}

void Findings::ignore_everywhere(std::string_view code) { everywhere_.emplace_back(code); }

void Findings::ignore_next_command(std::string_view code) { next_command_.emplace_back(code); }

void Findings::command_starts(int64_t line) {
    // The previous range is closed before a new one is pushed, so at most the last range is open.
    // This happens even when the new command has no codes of its own.
    if (!silenced_lines_.empty() && silenced_lines_.back().to == INT64_MAX) {
        silenced_lines_.back().to = line;
    }
    if (next_command_.empty()) return;
    silenced_lines_.push_back(Silenced{line, INT64_MAX, std::move(next_command_)});
    next_command_.clear();
}

static std::string counted(int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string findings_summary(int errors, int warnings, int silenced) {
    std::string s = counted(errors, "error") + ", " + counted(warnings, "warning");
    if (silenced > 0) s += ", " + std::to_string(silenced) + " silenced";
    return s;
}

// The line must already be in lower case. "check: ignore tvr204, tvr113" gives TVR204 and TVR113.
// One unknown code makes the whole line fail, and codes may then hold those read before it, so use
// it only on true.
bool silencing_codes(std::string_view line, std::vector<std::string>& codes) {
    constexpr std::string_view head = "check: ignore";
    if (line.substr(0, head.size()) != head) return false;
    codes.clear();
    size_t i = head.size();
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ',')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',') ++i;
        if (i == start) break;
        std::string code(line.substr(start, i - start));
        for (char& c : code) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (!is_finding_code(code)) return false;
        codes.push_back(code);
    }
    return !codes.empty();
}
