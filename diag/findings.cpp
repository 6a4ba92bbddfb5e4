// Findings: the compiler form of a finding, so editors jump to its line.
#include "diag/findings.h"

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
        held_.push_back(std::move(f));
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

std::string Findings::summary() const {
    return counted(errors_, "error") + ", " + counted(warnings_, "warning");
}
