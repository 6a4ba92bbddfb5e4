// GotoTargets: the labels a debugged run can be moved to without leaving a loop half-open.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A label line as a goto names it (trimmed, lowered), and the line a goto of it lands on.
struct GotoTarget {
    int64_t line = 0;     // the label's line
    std::string label;    // its text as a goto's target line matches it
};

class GotoTargets {
  public:
    // Reads the script's labels and loops as the checker walks them: false when it cannot.
    bool read(const std::string& path);
    // The label on line, when there is one and no do loop of the text holds it.
    const GotoTarget* at(int64_t line) const;
    // The line a goto of label lands on: the first label line equal to it.
    int64_t landing(const std::string& label) const;

  private:
    std::map<int64_t, GotoTarget> labels_;
    std::vector<std::pair<int64_t, int64_t>> loops_;  // each do line and its doend line
};
