// Findings: the compiler form of a finding, so editors jump to its line.
#include "diag/findings.h"

#include <algorithm>

#include "platform/output.h"

void Findings::put(const Finding& f) {
    std::string line =
        file_ + ":" + std::to_string(f.line) + (f.error ? ": error: " : ": warning: ");
    line += f.message;
    output_line(line);
    ++(f.error ? errors_ : warnings_);
}

void Findings::add(int64_t line, bool error, std::string message) {
    Finding f{line, error, std::move(message)};
    if (holding_) {
        // In line order: a finding about a command may come after those about its lines.
        auto after = std::upper_bound(held_.begin(), held_.end(), f.line,
                                      [](int64_t l, const Finding& h) { return l < h.line; });
        held_.insert(after, std::move(f));
    } else {
        put(f);
    }
}

void Findings::hold() {
    release();
    holding_ = true;
}

void Findings::release(const Finding* settled) {
    bool placed = settled == nullptr;
    for (const Finding& f : held_) {
        if (!placed && f.line > settled->line) {
            put(*settled);
            placed = true;
        }
        put(f);
    }
    if (!placed) put(*settled);
    held_.clear();
    holding_ = false;
}

static std::string counted(int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string findings_summary(int errors, int warnings) {
    return counted(errors, "error") + ", " + counted(warnings, "warning");
}
