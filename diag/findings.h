// Findings: the checker's report, one "FILE:LINE: error|warning: MESSAGE" line each, in line order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Finding {
    int64_t line = 0;
    bool error = false;
    std::string message;
};

// Findings go out as they come, except while held: the findings that follow a command line
// wait until the run's end there is known (the end of the script may still cut the command
// off, which is reported at its own line). What is held is bounded; full() says when the
// checker must settle the command's end at once.
// "2 errors, 1 warning"; "0 errors, 0 warnings" when clean.
std::string findings_summary(int errors, int warnings);

class Findings {
  public:
    explicit Findings(std::string file) : file_(std::move(file)) {}

    void add(int64_t line, bool error, std::string message);
    // Holds what follows; releases what was held before.
    void hold();
    // Lets the held findings go, with the finding that settles the command, if any, in its
    // place by line.
    void release(const Finding* settled = nullptr);
    bool full() const { return held_.size() >= capacity; }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

  private:
    static constexpr size_t capacity = 256;
    void put(const Finding& f);

    std::string file_;
    bool holding_ = false;
    std::vector<Finding> held_;
    int errors_ = 0;
    int warnings_ = 0;
};
