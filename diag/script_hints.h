// ScriptHints: the warnings a script author needs about values, names, counts and parameters.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/script_source.h"
#include "diag/findings.h"
#include "diag/script_walker.h"
#include "diag/value_use.h"

// Takes the reads of the linear reading that a run reaches, each with the walk's state
// after it, and warns where a line does something else than it shows: a literal a content
// comparison lowers, a numeric literal without digits, a do count beyond 16 bits or below 1,
// endvariable as a first value, a command line taken as a parameter, a blank selector name,
// a program without its run bit, a duplicate label, two names that are one file, a keyword
// split in two.
class ScriptHints {
  public:
    // The script's programs are looked up in its folder.
    ScriptHints(const ScriptSource& script, NameEncoding names) : script_(script), names_(names) {}
    // What the whole text writes, known before the reads are taken.
    void know(const ValueUse& use) { use_ = &use; }
    // Every read of the linear reading; reached says whether some run reads it.
    void take(const WalkRead& r, const WalkState& s, bool reached, Findings& findings);
    // A goto of the linear reading, on the line given, that lands on the target line given:
    // a jump back over a userinput that every condition of the loop needs a typed answer to
    // leave goes round for ever once input ends.
    void take_jump(int64_t goto_line, int64_t target_line, Findings& findings);

  private:
    struct Operand {
        bool literal = false;
        std::string extension;  // of a name's file
        std::string text;       // a literal as written, letter case kept
        std::string file;       // the file a name names
        int64_t line = 0;
        int64_t start = 0;  // the byte position of its line
    };
    void take_command(const WalkRead& r, const WalkState& s, bool reached, Findings& findings);
    void take_condition(const WalkRead& r, Findings& findings);
    void take_parameter(const WalkRead& r, const WalkState& s, Findings& findings);
    // A name line; read tells a name whose file the command reads, not writes. Its file's
    // name, empty for a blank line.
    std::string take_name(const WalkRead& r, std::string_view extension, Findings& findings,
                          bool read = true);
    void take_made(const WalkRead& r, const std::string& file, Findings& findings);
    void take_after_program(const WalkRead& r, const WalkState& s, Findings& findings);
    void take_loop_command(const WalkRead& r, const WalkState& s);

    const ScriptSource& script_;
    NameEncoding names_;
    Operand first_, second_;
    std::string comparison_;
    std::string command_;  // the last command line, lowered
    int16_t announced_ = 0;
    std::map<std::string, int64_t> labels_;
    std::map<std::string, std::pair<std::string, int64_t>> files_;  // by file name
    const ValueUse* use_ = nullptr;
    std::set<std::string> unmade_;  // files already said to be made by nothing
    // The # line whose parameters were just read, and how many it announced: a text line
    // right after is likely one more.
    int64_t program_line_ = 0;     // the last line of its parameters
    int64_t program_command_ = 0;  // the # line
    bool command_taken_ = false;   // a command line was taken as one of its parameters
    // The loop watch: the commands since the last one that may leave a loop or change what
    // its conditions read. A condition that holds for no empty answer (equals a literal, on
    // a value a userinput of the loop wrote) cannot leave it once input ends.
    struct Input {
        int64_t line;
        std::string file;
    };
    int64_t barrier_line_ = 0;       // the last command that may leave or change the loop
    std::vector<Input> inputs_;      // the userinputs since that command
    struct Condition {
        int64_t line;
        std::string file;  // the variable compared; empty when the condition may hold anyway
    };
    std::vector<Condition> conditions_;  // since that command
    bool in_body_ = false;  // after an if, up to the first endif command line
};

// Whether the line is the word and more after a blank or tab: "variable answer".
bool begins_with_word(std::string_view line, std::string_view word);
// The keyword a lowered line is once its blanks are dropped ("end if" is endif); empty when
// the line has no blank or is no keyword so.
std::string_view split_keyword(std::string_view lowered);
