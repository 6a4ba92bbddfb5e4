// The checker: one walk of the script with the run's own reading rules, and the goto searches.
#include "diag/checker.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/commands.h"
#include "core/script_lookup.h"
#include "diag/findings.h"
#include "diag/goto_resolver.h"
#include "diag/line_hints.h"
#include "diag/script_walker.h"
#include "flow/condition.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace {

// Appended, not a literal + string: gcc 12 at -O3 warns falsely (-Wrestrict) on the latter.
std::string quoted(std::string_view s) { return std::string("\"").append(s).append("\""); }

// "a, b and c".
std::string listed(std::initializer_list<std::string_view> words) {
    std::string text;
    size_t left = words.size();
    for (std::string_view word : words) {
        text.append(word);
        --left;
        text.append(left > 1 ? ", " : left == 1 ? " and " : "");
    }
    return text;
}

// The block a line of this part stands in, by its command's name; empty for none.
std::string_view block_of(Part part) {
    switch (part) {
        case Part::display_text:
            return keyword::display;
        case Part::comment_text:
            return "comment";
        case Part::variable_first:
        case Part::variable_value:
            return keyword::variable;
        default:
            return {};
    }
}

// A message of the language as a finding shows it, without its line break.
std::string finding_text(std::string_view message) { return std::string(without_newline(message)); }
std::string finding_text(Enclosed message, std::string_view name) {
    return finding_text(message.around(name));
}

class Checker {
  public:
    // Findings name the file opened, its last part as on disk, so an editor's jump lands.
    Checker(const ScriptFile& file, bool hint_codepage)
        : file_(file), findings_(file.path), hint_codepage_(hint_codepage) {}
    // False when the script cannot be read.
    bool run();
    const Findings& findings() const { return findings_; }

  private:
    void check_read(const WalkRead& r);
    void check_preamble(const WalkRead& r);
    void check_bytes(const WalkRead& r);
    void check_command(const WalkRead& r);
    void check_idle_line(const WalkRead& r);
    void check_block_end(const WalkRead& r, std::string_view block);
    void check_operand(const WalkRead& r);
    void check_goto(const WalkRead& r);
    void check_program(const WalkRead& r);
    void check_skip(const WalkRead& r);
    bool endif_after(int64_t pos);
    void start_program();
    bool settle(const WalkState& state, Finding& settled);
    void settle_early();
    void warn(int64_t line, std::string message) { findings_.add(line, false, std::move(message)); }
    void error(int64_t line, std::string message) { findings_.add(line, true, std::move(message)); }

    const ScriptFile& file_;
    Findings findings_;
    bool hint_codepage_;
    ScriptWalker walker_;
    GotoResolver gotos_;
    std::unique_ptr<ScriptWalker> lookahead_;
    // The last search for an endif: from where, and the position after the endif found (-1
    // for none up to the end), so that the ifs before that endif need no search of their own.
    ScriptReader endif_reader_{ReaderRole::script};
    int64_t endif_search_from_ = -1;
    int64_t endif_found_ = -1;
    bool settled_ = false;  // the end of the current command is already reported
};

bool Checker::run() {
    if (!walker_.open(file_.path.c_str())) return false;
    findings_.hold();  // a missing beginprogram is reported at line 1, before all else
    WalkRead r;
    while (walker_.next(r)) {
        check_read(r);
        if (r.part == Part::preamble && walker_.state().expect == Part::command) start_program();
        if (findings_.full() && !settled_) settle_early();
    }
    Finding settled;
    if (!settled_ && settle(walker_.state(), settled)) {
        findings_.release(&settled);
    } else {
        findings_.release();
    }
    return true;
}

void Checker::start_program() {
    findings_.release();
    gotos_.open(file_.path.c_str(), walker_.program_start(), walker_.state());
}

// The finding the end of the script makes at the command it stands in, if any.
bool Checker::settle(const WalkState& s, Finding& f) {
    std::string cut = cut_off_message(s);
    if (s.expect == Part::preamble) {
        f = Finding{1, true, cut};
    } else if (s.unreached) {
        return false;
    } else if (!cut.empty()) {
        f = Finding{s.command_line, true, cut};
    } else if (s.expect != Part::command) {
        return false;
    } else if (!s.any_command) {
        f = Finding{s.start_line, true, finding_text(message::no_endprogram)};
    } else if (!s.ended) {
        f = Finding{s.command_line, false,
                    "no " + std::string(keyword::endprogram) + " or " +
                        std::string(keyword::exitprogram) +
                        " after this command: a run that reads on to the end fails with " +
                        finding_text(message::no_endprogram)};
    } else {
        return false;
    }
    return true;
}

// Too much is held: the rest of the current command is walked ahead, to know now whether the
// end of the script cuts it off, or whether it is the last command.
void Checker::settle_early() {
    if (!lookahead_) {
        lookahead_ = std::make_unique<ScriptWalker>();
        lookahead_->open(file_.path.c_str());
    }
    lookahead_->restart(walker_.position(), walker_.state());
    WalkRead r;
    bool another = false;
    while (!another && lookahead_->next(r)) another = r.new_command;
    Finding settled;
    if (!another && settle(lookahead_->state(), settled)) {
        findings_.release(&settled);
    } else {
        findings_.release();
    }
    settled_ = true;
}

void Checker::check_read(const WalkRead& r) {
    check_bytes(r);
    if (r.unreached) return;
    check_skip(r);
    if (r.new_command) {
        findings_.hold();
        settled_ = false;
        check_command(r);
        return;
    }
    if (r.blank) return;
    switch (r.part) {
        case Part::preamble:
            check_preamble(r);
            break;
        case Part::display_text:
            check_block_end(r, keyword::display);
            break;
        case Part::comment_text:
            check_block_end(r, "comment");
            break;
        case Part::variable_value:
            check_block_end(r, keyword::variable);
            break;
        case Part::first_kind:
        case Part::second_kind:
        case Part::comparison:
            check_operand(r);
            break;
        case Part::goto_target:
            check_goto(r);
            break;
        case Part::parameter_count:
            if (walker_.state().too_many_parameters) {
                error(walker_.state().command_line, finding_text(message::too_many_parameters));
            }
            break;
        default:
            break;
    }
}

// A line before the program that only hidden bytes keep from being beginprogram.
void Checker::check_preamble(const WalkRead& r) {
    std::string hidden;
    if (!(r.lowered == keyword::beginprogram) &&
        visible_text(r.lowered.view(), hidden) == keyword::beginprogram) {
        warn(r.line, hidden + " keeps " + quoted(keyword::beginprogram) + " from matching");
    }
}

void Checker::check_bytes(const WalkRead& r) {
    if (r.first_continuation && r.part != Part::preamble && !r.unreached) {
        warn(r.line,
             "line of 254 characters or more: it is read in pieces of at most 254 "
             "characters, each taken as a line of its own");
    }
    unsigned char bad = 0;
    if (hint_codepage_ && !valid_utf8(r.text.view(), r.raw_length == line_limit, bad)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", bad);
        warn(r.line, std::string("bytes that are not UTF-8 (") + hex +
                         " first): the script looks written in a DOS code page; run it with "
                         "--codepage 437 (or 850)");
        hint_codepage_ = false;
    }
}

void Checker::check_command(const WalkRead& r) {
    switch (walker_.state().command) {
        case Command::none:
        case Command::label:
            check_idle_line(r);
            break;
        case Command::if_condition:
            // Without an endif further on, the outer if has its own warning.
            if (r.enclosing_if != 0 && endif_after(walker_.position())) {
                warn(r.line, "if inside the body of the if of line " +
                                 std::to_string(r.enclosing_if) +
                                 ": when that condition fails, its skip ends at the first endif, "
                                 "this one's");
            }
            break;
        case Command::system:
            check_program(r);
            break;
        default:
            break;
    }
}

// A command line that does nothing: a near miss of a keyword is a mistake worth a word.
void Checker::check_idle_line(const WalkRead& r) {
    std::string_view line = r.lowered.view();
    std::string_view keyword = keyword_with_text(line);
    if (!keyword.empty()) {
        warn(r.line, quoted(line) + " does nothing: " + std::string(keyword) +
                         " works only alone on its line, with what it takes on the lines after");
        return;
    }
    if (walker_.state().command == Command::label) return;
    std::string hidden;
    std::string visible = visible_text(line, hidden);
    LineBuffer seen;
    seen.assign(visible);
    if (!visible.empty() && command_of(seen.view()) != Command::none) {
        warn(r.line, hidden + " keeps " + quoted(visible) + " from matching");
        return;
    }
    keyword = near_keyword(line);
    if (!keyword.empty()) {
        warn(r.line, quoted(line) + " does nothing: did you mean " + std::string(keyword) + "?");
    }
}

void Checker::check_block_end(const WalkRead& r, std::string_view block) {
    if (r.ends_block) return;
    const std::string_view end = rule_of(r.part).end_line;
    std::string where = " the " + std::string(block) + " block of line " +
                        std::to_string(walker_.state().command_line);
    if (r.lowered == end) {
        warn(r.line, quoted(r.text.view()) + " does not end" + where + ": only lower-case " +
                         std::string(end) + " does");
        return;
    }
    std::string hidden;
    if (visible_text(r.lowered.view(), hidden) == end) {
        warn(r.line, hidden + " keeps " + quoted(end) + " from ending" + where);
    }
}

void Checker::check_operand(const WalkRead& r) {
    const LineBuffer& l = r.lowered;
    if (r.part == Part::comparison) {
        if (l == keyword::equals || comparison_type(l.view()) != ComparisonType::equals) return;
        warn(r.line, "comparison " + quoted(l.view()) + " means " + std::string(keyword::equals) +
                         ": the comparisons are " +
                         listed({keyword::equals, keyword::does_not_equal, keyword::is_more_than,
                                 keyword::is_less_than}));
    } else if (!(l == keyword::variable || operand_kind(l.view()) != OperandKind::variable)) {
        warn(r.line, "operand kind " + quoted(l.view()) + " means " +
                         std::string(keyword::variable) + ": the kinds are " +
                         listed({keyword::variable, keyword::return_file, keyword::value}));
    }
}

void Checker::check_goto(const WalkRead& r) {
    const int64_t at = walker_.state().command_line;
    const GotoLanding& landing = gotos_.resolve(r.lowered);
    if (!landing.found) {
        error(at, finding_text(message::label_not_found, r.lowered.view()));
        return;
    }
    const std::string_view block = block_of(landing.part);
    if (!block.empty() && !landing.ends_block) {
        warn(at, "goto target " + quoted(r.lowered.view()) + " is line " +
                     std::to_string(landing.line) + ", inside the " + std::string(block) +
                     " block of line " + std::to_string(landing.block_line) +
                     ": the rest of the block runs as commands");
    }
    int64_t loop = walker_.state().loops.innermost();
    if (loop != 0 && !landing.loops.holds(loop)) {
        warn(at, "goto leaves the do loop of line " + std::to_string(loop) +
                     ": the loop stays open, and the next doend run acts on it");
    }
}

void Checker::check_program(const WalkRead& r) {
    std::string found;
    if (process_find(r.lowered.text, found)) return;  // the look-up a run makes
    warn(r.line, "program file " + quoted(r.lowered.view()) +
                     " not found in the current directory: the run fails unless it is there "
                     "by then");
}

// The skip of a failed condition ends at the first line that reads endif, a text line among them.
void Checker::check_skip(const WalkRead& r) {
    if (r.ends_skip_of != 0 && !r.new_command) {
        const std::string_view block = block_of(r.part);
        const std::string where =
            block.empty() ? "lines of a command" : std::string(block) + " block";
        warn(r.line, quoted(keyword::endif) + " in a " + where +
                         " ends the skip of the if of line " + std::to_string(r.ends_skip_of) +
                         ": when that condition fails, the lines after it run as commands");
    }
    if (r.opens_skip && !endif_after(walker_.position())) {
        warn(walker_.state().command_line,
             "no endif after this if: when its condition fails, the run ends with " +
                 finding_text(message::no_endif));
    }
}

bool Checker::endif_after(int64_t pos) {
    if (endif_search_from_ >= 0 && pos >= endif_search_from_ &&
        (endif_found_ < 0 || pos < endif_found_)) {
        return endif_found_ >= 0;
    }
    if (endif_reader_.failed()) endif_reader_.open(file_.path.c_str());
    endif_reader_.seek(static_cast<ScriptPos>(pos));
    endif_search_from_ = pos;
    endif_found_ = -1;
    LineBuffer line;
    for (;;) {
        endif_reader_.read_lowered(line);
        if (endif_reader_.failed()) return false;
        if (line == rule_of(Part::skipped).end_line) break;
    }
    endif_found_ = endif_reader_.tell();
    return true;
}

}  // namespace

int check_script(const RunOptions& options) {
    Platform platform;  // as a fresh process finds it, whatever an earlier run left
    const bool hint_codepage = options.codepage.empty() && terminal_is_utf8();
    int status = 0;
    int errors = 0;
    int warnings = 0;
    bool any_read = false;
    for (size_t i = 0; i <= options.further_scripts.size(); ++i) {
        const std::string& name = i == 0 ? options.script_arg : options.further_scripts[i - 1];
        ScriptFile file = locate_script(name);
        auto checker = std::make_unique<Checker>(file, hint_codepage);
        if (!checker->run()) {
            std::fprintf(stderr, "talvero: cannot read %s\n", file.shown.c_str());
            status = 2;
            continue;
        }
        any_read = true;
        errors += checker->findings().errors();
        warnings += checker->findings().warnings();
    }
    if (!any_read) return platform.finish(2);
    // One summary for all the scripts checked.
    output_line(findings_summary(errors, warnings));
    return platform.finish(std::max(status, errors > 0 ? 1 : 0));
}
