// ScriptHints: the warnings a script author needs about values, names, counts and parameters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/script_source.h"
#include "diag/findings.h"
#include "diag/script_walker.h"

// Takes the reads of the linear reading that a run reaches, each with the walk's state
// after it, and warns where a line does something else than it shows: a literal a content
// comparison lowers, a numeric literal without digits, a do count beyond 16 bits or below 1,
// endvariable as a first value, a command line taken as a parameter, a blank selector name,
// a program without its run bit, a duplicate label, two names that are one file, a keyword
// split in two.
class ScriptHints {
  public:
    // The script's programs are looked up in its folder.
    explicit ScriptHints(const ScriptSource& script) : script_(script) {}
    // Every read of the linear reading; reached says whether some run reads it.
    void take(const WalkRead& r, const WalkState& s, bool reached, Findings& findings);

  private:
    struct Operand {
        bool literal = false;
        std::string extension;  // of a name's file
        std::string text;       // a literal as written, letter case kept
        int64_t line = 0;
    };
    void take_command(const WalkRead& r, const WalkState& s, bool reached, Findings& findings);
    void take_condition(const WalkRead& r, Findings& findings);
    void take_parameter(const WalkRead& r, const WalkState& s, Findings& findings);
    void take_name(const WalkRead& r, std::string_view extension, Findings& findings);

    const ScriptSource& script_;
    Operand first_, second_;
    std::string comparison_;
    std::string command_;  // the last command line, lowered
    int16_t announced_ = 0;
    std::map<std::string, int64_t> labels_;
    std::map<std::string, std::pair<std::string, int64_t>> files_;  // by file name
};

// Whether the line is the word and more after a blank or tab: "variable answer".
bool begins_with_word(std::string_view line, std::string_view word);
// The keyword a lowered line is once its blanks are dropped ("end if" is endif); empty when
// the line has no blank or is no keyword so.
std::string_view split_keyword(std::string_view lowered);
