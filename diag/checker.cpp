// The checker: one walk of the script with the run's own reading rules, and the goto searches.
#include "diag/checker.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/commands.h"
#include "core/script_lookup.h"
#include "diag/findings.h"
#include "diag/goto_resolver.h"
#include "diag/line_hints.h"
#include "diag/reach.h"
#include "diag/script_hints.h"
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

// A sure fix that rewrites the line of a read.
FixRequest line_fix(const WalkRead& r, std::string title, std::vector<std::string> new_lines) {
    return {std::move(title), true, r.line, r.start, std::string(r.text.view()), std::move(new_lines)};
}

// Lines added at the end of the script: they change how a run ends, so they are never sure.
FixRequest added_at_end(std::string title, std::string_view line) {
    return {std::move(title), false, 0, -1, {}, {std::string(line)}};
}
FixRequest add_endprogram() {
    return added_at_end("Add " + std::string(keyword::endprogram) + " at the end",
                        keyword::endprogram);
}

// A message of the language as a finding shows it, without its line break.
std::string finding_text(std::string_view message) { return std::string(without_newline(message)); }
std::string finding_text(Enclosed message, std::string_view name) {
    return finding_text(message.around(name));
}

class Checker {
  public:
    Checker(const ScriptSource& script, const CheckSettings& settings, FindingSink& sink)
        : script_(script),
          findings_(sink),
          hint_codepage_(settings.hint_codepage),
          cancelled_(settings.cancelled),
          reach_(settings.names),
          hints_(script, settings.names) {
        for (const std::string& code : settings.ignore) findings_.ignore_everywhere(code);
    }
    // False when the script cannot be read, or the check cannot have what it needs.
    bool run();
    const Findings& findings() const { return findings_; }
    // Why the check has no verdict though the script could be opened; empty otherwise.
    const std::string& unchecked() const { return unchecked_; }
    bool cancelled() const { return was_cancelled_; }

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
    void warn(Code code, int64_t line, std::string message, std::vector<std::string> notes = {},
              const std::vector<FixRequest>& fixes = {}) {
        findings_.add(line, code, std::move(message), std::move(notes), fixes);
    }
    void error(Code code, int64_t line, std::string message, std::vector<std::string> notes = {},
               const std::vector<FixRequest>& fixes = {}) {
        findings_.add(line, code, std::move(message), std::move(notes), fixes);
    }

    void take_silencing(const WalkRead& r);
    void check_off_frame();
    void watch_loops(const WalkRead& r);
    int64_t loop_back_over(const GotoLanding& landing, int64_t goto_key, bool& sure);
    bool nothing_after(const GotoLanding& landing);

    const ScriptSource& script_;
    Findings findings_;
    bool hint_codepage_;
    const std::function<bool()>& cancelled_;
    bool was_cancelled_ = false;
    size_t utf8_owed_ = 0;  // of a UTF-8 sequence that the last piece of a long line began
    ScriptWalker walker_;
    std::unique_ptr<ScriptWalker> lookahead_;
    // The last search for an endif: from where, and the position after the endif found (-1
    // for none up to the end), so that the ifs before that endif need no search of their own.
    ScriptReader endif_reader_{ReaderRole::script};
    int64_t endif_search_from_ = -1;
    int64_t endif_found_ = -1;
    bool settled_ = false;  // the end of the current command is already reported
    // A line of the current block one edit from the line that would end it.
    int64_t near_end_line_ = 0;
    std::string near_end_;
    Reach reach_;
    bool reached_ = true;          // some run reads the command the walk stands in
    ScriptWalker* at_ = &walker_;  // the reading checked: the linear one, or one off its frame
    ScriptHints hints_;
    int64_t command_key_ = 0;  // the position after the command line being checked
    std::unique_ptr<ScriptWalker> straight_;
    // For each landing's resume position: whether the script ends there with no command line.
    std::unordered_map<int64_t, bool> ends_after_;
    std::string unchecked_;
};

bool Checker::run() {
    const bool opened = script_.in_memory ? walker_.open_text(script_.text)
                                          : walker_.open(script_.folder, script_.path.c_str());
    if (!opened) return false;
    findings_.spell_fixes_in(walker_.bytes());
    if (!reach_.run(walker_)) {
        unchecked_ = "cannot follow its jumps";
        return false;
    }
    hints_.know(reach_.values());
    findings_.hold();  // a missing beginprogram is reported at line 1, before all else
    WalkRead r;
    constexpr int reads_between_asks = 1024;
    int until_ask = reads_between_asks;
    while (unchecked_.empty() && walker_.next(r)) {
        if (cancelled_ && --until_ask == 0) {
            until_ask = reads_between_asks;
            if (cancelled_()) {
                was_cancelled_ = true;
                unchecked_ = "cancelled";
                break;
            }
        }
        if (r.new_command) reached_ = reach_.reached(walker_.position());
        check_read(r);
        hints_.take(r, walker_.state(), reached_, findings_);
        if (reached_) watch_loops(r);
        if (r.part == Part::preamble && walker_.state().expect == Part::command) start_program();
        if (findings_.full() && !settled_) settle_early();
    }
    if (!unchecked_.empty()) return false;
    Finding settled;
    if (!settled_ && settle(walker_.state(), settled)) {
        findings_.release(&settled);
    } else {
        findings_.release();
    }
    findings_.release_aside();
    return true;
}

// The lines a run reads as commands where the linear reading takes them as parts of a
// command: each stretch is checked as the run reads it, up to where both readings meet.
// Its findings are put aside, to go out in line order with the others.
void Checker::check_off_frame() {
    findings_.put_aside(true);
    reach_.forget_followed();
    for (const OffFrameEntry& entry : reach_.off_frame()) {
        bool any = false;
        Reach::Followed end = reach_.follow(entry, [&](const WalkRead& r, ScriptWalker& at) {
            at_ = &at;
            any = any || r.new_command;
            check_read(r);
            watch_loops(r);
        });
        at_ = &walker_;
        Finding settled;
        if (end.at_end && any && settle(end.state, settled)) {
            findings_.add(std::move(settled));
        }
    }
    findings_.put_aside(false);
}

void Checker::start_program() {
    findings_.release();
    check_off_frame();
    findings_.put_aside(true);
    for (int64_t line : reach_.stray_doends()) {
        warn(Code::stray_doend, line,
             "doend with no do before it: a run passes over it, unless a loop that a goto "
             "left is still open");
    }
    for (int64_t line : reach_.unpaired_dos()) {
        warn(Code::do_without_doend, line,
             "no doend after this do: its body runs once, and the loop stays open");
    }
    findings_.put_aside(false);
}

// The finding the end of the script makes at the command it stands in, if any.
bool Checker::settle(const WalkState& s, Finding& f) {
    std::string cut = cut_off_message(s);
    if (s.expect == Part::preamble) {
        f = Finding{1, cut_off_code(s.expect), cut};
    } else if (!reached_) {
        return false;
    } else if (!cut.empty()) {
        f = Finding{s.command_line, cut_off_code(s.expect), cut};
        const std::string_view end = rule_of(s.expect).end_line;
        if (!end.empty() && block_of(s.expect).size() > 0) {
            findings_.spell({added_at_end("Add " + std::string(end) + " at the end", end)}, f);
        }
        if (near_end_line_ != 0 && !end.empty()) {
            f.notes.push_back("line " + std::to_string(near_end_line_) + ", " + quoted(near_end_) +
                              ", does not end it: did you mean " + std::string(end) + "?");
        }
    } else if (s.expect != Part::command) {
        return false;
    } else if (!s.any_command) {
        f = Finding{s.start_line, Code::no_endprogram, finding_text(message::no_endprogram)};
        findings_.spell({add_endprogram()}, f);
    } else if (s.command == Command::go_to || s.command == Command::end) {
        return false;
    } else if (s.command == Command::if_condition && !s.constant) {
        // Whether the condition holds decides only which message ends the run.
        f = Finding{s.command_line, Code::no_end_keyword,
                    "no " + std::string(keyword::endprogram) + " or " +
                        std::string(keyword::exitprogram) +
                        " after this command: a run that reads on to the end fails with " +
                        finding_text(message::no_endprogram)};
    } else {
        f = Finding{s.command_line, Code::no_endprogram, finding_text(message::no_endprogram)};
        findings_.spell({add_endprogram()}, f);
    }
    return true;
}

// Too much is held: the rest of the current command is walked ahead, to know now whether the
// end of the script cuts it off, or whether it is the last command.
void Checker::settle_early() {
    if (!lookahead_) {
        lookahead_ = std::make_unique<ScriptWalker>();
        lookahead_->open_beside(walker_);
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

// A loop of jumps: a goto back to before a do, with nothing on the way from its landing to
// the goto itself that ends the loop (doend), the run or the way: each pass opens one more
// loop, and a run that reaches the do fails there at the 21st.
void Checker::watch_loops(const WalkRead& r) {
    if (r.new_command) {
        command_key_ = at_->position();
        return;
    }
    if (r.part != Part::goto_target || r.blank) return;
    const GotoLanding landing = reach_.gotos().resolve(r.lowered);
    if (!landing.found || landing.resume >= command_key_) return;
    bool sure = true;
    const int64_t do_line = loop_back_over(landing, command_key_, sure);
    if (do_line == 0) return;
    const std::string by = "the goto of line " + std::to_string(at_->state().command_line);
    if (sure) {
        error(Code::too_many_loops, do_line, finding_text(message::too_many_loops),
              {by + " jumps back over this do before any doend: each pass opens one more loop, "
                    "and the 21st open loop ends the run"});
    } else {
        warn(Code::jumps_back_over_do, do_line,
             by +
                 " may jump back over this do before any doend: each such jump opens "
                 "one more loop, and at the 21st the run ends with " +
                 std::string(without_newline(message::too_many_loops)));
    }
}

// Whether reading resumes after the landing only to meet the end of the script. Asked once a
// landing: the walk stops at the first command line.
bool Checker::nothing_after(const GotoLanding& landing) {
    auto known = ends_after_.find(landing.resume);
    if (known != ends_after_.end()) return known->second;
    if (!straight_) {
        straight_ = std::make_unique<ScriptWalker>();
        straight_->open_beside(walker_);
    }
    straight_->restart(landing.resume, reading_commands(landing.after));
    WalkRead r;
    bool command = false;
    while (!command && straight_->next(r)) command = r.new_command;
    ends_after_.emplace(landing.resume, !command);
    return !command;
}

// The one do on the way from the landing to the goto (whose key is given), read as the run
// reads it; 0 when there is none, more than one, or the way may end before. sure is cleared
// when a command on the way may decide otherwise (a condition) or end the run (a file).
int64_t Checker::loop_back_over(const GotoLanding& landing, int64_t goto_key, bool& sure) {
    if (!straight_) {
        straight_ = std::make_unique<ScriptWalker>();
        straight_->open_beside(walker_);
    }
    straight_->restart(landing.resume, reading_commands(landing.after));
    WalkRead r;
    int64_t do_line = 0;
    while (straight_->next(r)) {
        if (!r.new_command) continue;
        const int64_t key = straight_->position();
        if (key >= goto_key) return key == goto_key ? do_line : 0;
        switch (straight_->state().command) {
            case Command::do_loop:
                if (do_line != 0) return 0;
                do_line = r.line;
                break;
            case Command::if_condition:
            case Command::system:
            case Command::pager:
                sure = false;
                break;
            case Command::doend:
            case Command::go_to:
            case Command::end:
                return 0;
            default:
                break;
        }
    }
    return 0;
}

void Checker::check_read(const WalkRead& r) {
    check_bytes(r);
    take_silencing(r);
    if (!reached_) return;
    check_skip(r);
    if (r.new_command) {
        findings_.hold();
        findings_.command_starts(r.line);
        settled_ = false;
        near_end_line_ = 0;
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
            if (at_->state().too_many_parameters) {
                error(Code::too_many_parameters, at_->state().command_line,
                      finding_text(message::too_many_parameters),
                      {"a # line takes at most " + std::to_string(parameter_limit) +
                       " parameters (the same message also ends a run whose script ends before "
                       "the parameters announced)"});
            }
            break;
        default:
            break;
    }
}

// "check: ignore TVR204" above beginprogram silences a code for the whole script; in a comment
// block, for the command after the block.
void Checker::take_silencing(const WalkRead& r) {
    if (r.part != Part::preamble && r.part != Part::comment_text) return;
    std::vector<std::string> codes;
    if (!silencing_codes(r.lowered.view(), codes)) return;
    for (const std::string& code : codes) {
        if (r.part == Part::preamble) {
            findings_.ignore_everywhere(code);
        } else {
            findings_.ignore_next_command(code);
        }
    }
}

// A line before the program that only hidden bytes keep from being beginprogram.
void Checker::check_preamble(const WalkRead& r) {
    std::string hidden;
    if (!(r.lowered == keyword::beginprogram) &&
        visible_text(r.lowered.view(), hidden) == keyword::beginprogram) {
        warn(Code::hidden_byte, r.line,
             hidden + " keeps " + quoted(keyword::beginprogram) + " from matching");
    }
}

void Checker::check_bytes(const WalkRead& r) {
    if (r.first_continuation && r.part != Part::preamble && reached_ && at_ == &walker_) {
        warn(Code::long_line, r.line,
             "line of 254 characters or more: it is read in pieces of at most 254 "
             "characters, each taken as a line of its own");
    }
    unsigned char bad = 0;
    if (!r.continues) utf8_owed_ = 0;
    if (hint_codepage_ && !valid_utf8(r.text.view(), r.raw_length == line_limit, bad, utf8_owed_)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", bad);
        warn(Code::dos_code_page, r.line,
             std::string("bytes that are not UTF-8 (") + hex +
                 " first): the script looks written in a DOS code page; run it with "
                 "--codepage 437 (or 850)");
        hint_codepage_ = false;
    }
}

void Checker::check_command(const WalkRead& r) {
    switch (at_->state().command) {
        case Command::none:
        case Command::label:
            check_idle_line(r);
            break;
        case Command::if_condition:
            // Without an endif further on, the outer if has its own warning.
            if (r.enclosing_if != 0 && endif_after(at_->position())) {
                warn(Code::if_in_skip, r.line,
                     "if inside the body of the if of line " + std::to_string(r.enclosing_if) +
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
        std::vector<FixRequest> fixes;
        if (keyword == keyword::go_to) {
            const std::string_view target = trim_view(r.text.view().substr(keyword.size()));
            fixes.push_back(line_fix(r, "Put the target " + std::string(target) + " on a line of its own",
                                     {std::string(r.text.view().substr(0, keyword.size())),
                                      std::string(target)}));
        }
        warn(Code::keyword_with_more, r.line,
             quoted(line) + " does nothing: " + std::string(keyword) +
                 " works only alone on its line, with what it takes on the lines after",
             {}, fixes);
        return;
    }
    if (at_->state().command == Command::label) return;
    std::string hidden;
    std::string visible = visible_text(line, hidden);
    LineBuffer seen;
    seen.assign(visible);
    if (!visible.empty() && command_of(seen.view()) != Command::none) {
        warn(Code::hidden_byte, r.line, hidden + " keeps " + quoted(visible) + " from matching");
        return;
    }
    keyword = near_keyword(line);
    if (!keyword.empty()) {
        warn(Code::near_miss, r.line,
             quoted(line) + " does nothing: did you mean " + std::string(keyword) + "?", {},
             {line_fix(r, "Change to " + std::string(keyword), {std::string(keyword)})});
    }
}

void Checker::check_block_end(const WalkRead& r, std::string_view block) {
    if (r.ends_block) return;
    const std::string_view end = rule_of(r.part).end_line;
    if (near_end_line_ == 0 && at_ == &walker_ && one_edit_apart(r.lowered.view(), end)) {
        near_end_line_ = r.line;
        near_end_ = std::string(r.lowered.view());
    }
    std::string where = " the " + std::string(block) + " block of line " +
                        std::to_string(at_->state().command_line);
    if (r.lowered == end) {
        warn(Code::capitalised_end, r.line,
             quoted(r.text.view()) + " does not end" + where + ": only lower-case " +
                 std::string(end) + " does",
             {}, {line_fix(r, "Change to " + std::string(end), {std::string(end)})});
        return;
    }
    std::string hidden;
    if (visible_text(r.lowered.view(), hidden) == end) {
        warn(Code::hidden_byte, r.line, hidden + " keeps " + quoted(end) + " from ending" + where);
    }
}

void Checker::check_operand(const WalkRead& r) {
    const LineBuffer& l = r.lowered;
    if (r.part == Part::comparison) {
        if (l == keyword::equals || comparison_type(l.view()) != ComparisonType::equals) return;
        warn(Code::comparison_means_equals, r.line,
             "comparison " + quoted(l.view()) + " means " + std::string(keyword::equals) +
                 ": the comparisons are " +
                 listed({keyword::equals, keyword::does_not_equal, keyword::is_more_than,
                         keyword::is_less_than}));
    } else if (!(l == keyword::variable || operand_kind(l.view()) != OperandKind::variable)) {
        std::vector<std::string> notes;
        for (std::string_view kind : {keyword::variable, keyword::return_file, keyword::value}) {
            if (begins_with_word(l.view(), kind)) {
                notes.push_back("write " + std::string(kind) + " alone, and the " +
                                (kind == keyword::value ? "literal" : "name") +
                                " on the next line");
            }
        }
        warn(Code::kind_means_variable, r.line,
             "operand kind " + quoted(l.view()) + " means " + std::string(keyword::variable) +
                 ": the kinds are " +
                 listed({keyword::variable, keyword::return_file, keyword::value}),
             notes);
    }
}

void Checker::check_goto(const WalkRead& r) {
    const int64_t at = at_->state().command_line;
    const GotoLanding& landing = reach_.gotos().resolve(r.lowered);
    if (!landing.found) {
        std::vector<std::string> notes;
        std::vector<FixRequest> fixes;
        if (!landing.near.empty()) {
            notes.push_back("did you mean " + quoted(landing.near) + "?");
            fixes.push_back(line_fix(r, "Change to " + landing.near, {landing.near}));
        }
        error(Code::label_not_found, at, finding_text(message::label_not_found, r.lowered.view()),
              notes, fixes);
        return;
    }
    if (at_ == &walker_) hints_.take_jump(at, landing.line, findings_);
    // A target on the last command line: reading resumes after it, at the end of the script.
    if (nothing_after(landing)) {
        error(Code::no_endprogram, at, finding_text(message::no_endprogram),
              {"the goto lands on line " + std::to_string(landing.line) +
               ", and no command line follows it"},
              {add_endprogram()});
        return;
    }
    if (landing.part == Part::command && landing.after.expect != Part::command) {
        warn(Code::goto_into_block, at,
             "goto target " + quoted(r.lowered.view()) + " is the command line " +
                 std::to_string(landing.line) +
                 " itself: reading resumes after it, and the lines it would take run as "
                 "commands");
    }
    const std::string_view block = block_of(landing.part);
    if (!block.empty() && !landing.ends_block) {
        warn(Code::goto_into_block, at,
             "goto target " + quoted(r.lowered.view()) + " is line " +
                 std::to_string(landing.line) + ", inside the " + std::string(block) +
                 " block of line " + std::to_string(landing.block_line) +
                 ": the rest of the block runs as commands");
    }
    int64_t loop = at_->state().loops.innermost();
    if (loop != 0 && !landing.loops.holds(loop)) {
        warn(Code::goto_leaves_loop, at,
             "goto leaves the do loop of line " + std::to_string(loop) +
                 ": the loop stays open, and the next doend run acts on it");
    }
}

void Checker::check_program(const WalkRead& r) {
    std::string found;
    bool unknown = false;
    // The look-up a run makes, in the script's folder.
    if (process_find(script_.folder, r.lowered.text, found, &unknown)) return;
    if (unknown) {
        unchecked_ =
            "no descriptor or memory left to look for program file " + quoted(r.lowered.view());
        return;
    }
    const std::string where = script_.folder.is_current()
                                  ? "the current directory"
                                  : "the folder " + quoted(script_.folder.path());
    warn(Code::program_not_found, r.line,
         "program file " + quoted(r.lowered.view()) + " not found in " + where +
             ": the run fails unless it is there by then");
}

// The skip of a failed condition ends at the first line that reads endif, a text line among them.
void Checker::check_skip(const WalkRead& r) {
    if (r.ends_skip_of != 0 && !r.new_command) {
        const std::string_view block = block_of(r.part);
        const std::string where =
            block.empty() ? "lines of a command" : std::string(block) + " block";
        warn(Code::endif_in_block, r.line,
             quoted(keyword::endif) + " in a " + where + " ends the skip of the if of line " +
                 std::to_string(r.ends_skip_of) +
                 ": when that condition fails, the lines after it run as commands");
    }
    if (r.opens_skip && !endif_after(at_->position())) {
        warn(Code::if_without_endif, at_->state().command_line,
             "no endif after this if: when its condition fails, the run ends with " +
                 finding_text(message::no_endif));
    }
}

bool Checker::endif_after(int64_t pos) {
    if (endif_search_from_ >= 0 && pos >= endif_search_from_ &&
        (endif_found_ < 0 || pos < endif_found_)) {
        return endif_found_ >= 0;
    }
    if (endif_reader_.failed()) endif_reader_.open_shared(walker_.bytes());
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

bool check_file(const std::string& path, const CheckSettings& settings, FindingSink& sink,
                CheckCounts& counts) {
    return check_source(ScriptSource::file(path), settings, sink, counts);
}

bool check_source(const ScriptSource& script, const CheckSettings& settings, FindingSink& sink,
                  CheckCounts& counts) {
    auto checker = std::make_unique<Checker>(script, settings, sink);
    if (!checker->run()) {
        counts.unchecked = checker->unchecked();
        counts.cancelled = checker->cancelled();
        return false;
    }
    const Findings& f = checker->findings();
    counts = CheckCounts{f.errors(), f.warnings(), f.silenced(), {}};
    return true;
}
