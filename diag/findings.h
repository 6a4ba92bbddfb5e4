// Findings: what the checker reports, as data, held in line order and silenced as asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diag/finding_codes.h"
#include "diag/fixes.h"

struct Finding {
    Finding() = default;
    Finding(int64_t at, Code of_kind, std::string text, std::vector<std::string> advice = {})
        : line(at),
          error(is_error_code(of_kind)),
          message(std::move(text)),
          notes(std::move(advice)),
          kind(of_kind),
          code(code_id(of_kind)) {}

    int64_t line = 0;
    bool error = false;
    std::string message;
    std::vector<std::string> notes;  // lines of advice shown after the finding
    Code kind = Code::other_warning;
    std::string_view code =
        code_id(Code::other_warning);  // "TVR113": errors TVR1xx, warnings TVR2xx
    std::vector<Fix> fixes;  // what mends it, where the checker knows
};

// Where settled findings go: the text report, the JSON document, the language server.
class FindingSink {
  public:
    virtual ~FindingSink() = default;
    virtual void take(const Finding& finding) = 0;
};

// "2 errors, 1 warning"; "0 errors, 0 warnings" when clean; ", 3 silenced" when so.
std::string findings_summary(int errors, int warnings, int silenced = 0);

// Findings go to the sink as they come, except while held: the findings that follow a
// command line wait until the run's end there is known (the end of the script may still cut
// the command off, which is reported at its own line). What is held is bounded; full() says
// when the checker must settle the command's end at once.
class Findings {
  public:
    explicit Findings(FindingSink& sink) : sink_(sink) {}

    void add(int64_t line, Code code, std::string message, std::vector<std::string> notes = {},
             const std::vector<FixRequest>& fixes = {});
    void add(Finding f);
    // The script's bytes, on which the fixes asked for are spelled out.
    void spell_fixes_in(ScriptBytes bytes) { bytes_ = bytes; }
    // The fixes of the requests that the script's lines allow, into f.
    void spell(const std::vector<FixRequest>& fixes, Finding& f) const;
    // Holds what follows; releases what was held before.
    void hold();
    // Lets the held findings go, with the finding that settles the command, if any, in its
    // place by line.
    void release(const Finding* settled = nullptr);
    bool full() const { return held_.size() >= capacity; }

    // While aside, added findings wait apart, to go out among the others by line; the rest
    // goes with release_aside().
    void put_aside(bool aside) { aside_mode_ = aside; }
    void release_aside();

    // Silencing: a code for the whole check (--ignore, or a line above beginprogram), or for
    // the command that follows a comment block (a line of that block).
    void ignore_everywhere(std::string_view code);
    void ignore_next_command(std::string_view code);
    // A command line: the codes of the comment block before it apply up to the next one.
    void command_starts(int64_t line);
    int silenced() const { return silenced_; }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

  private:
    static constexpr size_t capacity = 256;
    struct Silenced {
        int64_t from = 0;
        int64_t to = INT64_MAX;  // the line of the next command line, once known
        std::vector<std::string> codes;
    };
    void put(Finding& f);
    bool silenced(const Finding& f) const;

    void put_aside_before(int64_t line);

    FindingSink& sink_;
    ScriptBytes bytes_;
    bool aside_mode_ = false;
    std::vector<Finding> aside_;  // in line order
    bool holding_ = false;
    std::vector<Finding> held_;
    std::vector<std::string> everywhere_;
    std::vector<std::string> next_command_;
    std::vector<Silenced> silenced_lines_;
    int errors_ = 0;
    int warnings_ = 0;
    int silenced_ = 0;
};

// The codes a lowered line "check: ignore tvr204 tvr113" names; false for any other line.
bool silencing_codes(std::string_view line, std::vector<std::string>& codes);
