// Interpreter: start-up, the main loop with its fixed chain of command tests, and the end of a run.
#include "driver/interpreter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/commands.h"
#include "core/script_lookup.h"
#include "core/text.h"
#include "flow/condition.h"
#include "flow/text_commands.h"
#include "platform/codepage.h"
#include "platform/edition.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "store/pager.h"
#include "store/system_command.h"
#include "store/variable_commands.h"

Next Interpreter::start_up() {
    Output& out = *run_.out;
    if (!run_.options.no_clear) out.new_screen();
    const std::string& typed = run_.options.script_arg;
    ScriptFile file = run_.options.script_in_memory ? ScriptFile{shown_name(typed), {}}
                                                    : locate_script(run_.folder, typed);
    script_name_ = file.shown;
    out.write(shown::product);
    out.write(edition_notice);
    out.write(shown::after_banner);
    out.write(shown::interpreting);
    out.write_as_typed(script_name_);
    out.write(shown::after_name);
    run_.flags = RunFlags{};
    run_.flags.keep_files = run_.options.keep_files;
    run_.last_condition = ConditionOutcome::none;
    loops_.depth = 0;
    jumps_.clear();
    values_.reset(run_.folder);
    turns_taken_ = 0;

    ScriptReader& script = run_.script;
    if (run_.options.script_in_memory) {
        script.open_text(run_.options.script_text, script_name_);
        file.path = file.shown;
    } else {
        script.open(run_.folder, file.path.c_str(), script_name_);
    }
    // The trace opens nothing: it reads through the script's own descriptor. Its lines name
    // the file opened, so an editor can jump to FILE:LINE.
    if (watcher_ != nullptr) watcher_->opened(out, script, run_.folder.at(file.path));
    failure_.file = run_.folder.at(file.path);
    if (script.failed()) {
        failure_.script_found = false;
        return run_.fail(message::file_access);
    }
    std::string_view line;
    do {
        if (!script.next_line(line, run_.cmd_line)) return run_.script_ends(Part::preamble);
    } while (!equals_lowered(trim_view(line), keyword::beginprogram));
    run_.program_start = script.tell();
    return Next::loop_head;
}

Interpreter::Taken Interpreter::take_command_line(std::string_view& line) {
    if (watcher_ == nullptr) {
        return take_line_after([](std::string_view l) { return is_inert(l); }, line);
    }
    // A trace shows every non-blank line that the loop reads: it is shown each line that the
    // loop passes over unexamined.
    RunWatcher* const watcher = watcher_;
    const ScriptReader& script = run_.script;
    return take_line_after(
        [watcher, &script](std::string_view l) {
            if (!is_inert(l)) return false;
            watcher->passed(script, l);
            return true;
        },
        line);
}

template <class PassOver>
Interpreter::Taken Interpreter::take_line_after(PassOver pass_over, std::string_view& line) {
    ScriptReader& script = run_.script;
    do {
        if (!script.next_line_after(pass_over, line, run_.cmd_line)) {
            run_.script_ends(Part::command);
            return Taken::missing;
        }
        line = trim_view(line);
    } while (line.empty());
    if (is_inert(line)) return Taken::inert;
    run_.cmd_line.assign_lowered(line);
    return Taken::command;
}

Next Interpreter::forget_script_bytes(Next next) {
    run_.script.drop_buffer();
    jumps_.clear();
    return next;
}

// One turn of the main loop: the command line of the turn, decided once, then its handler.
// False when the turn ran no command: a line that ends its turn unexamined, a label, a line of
// no command.
bool Interpreter::turn() {
    std::string_view line;
    const Taken taken = take_command_line(line);
    if (watcher_ != nullptr) {
        // A command line was copied, lowered, into cmd_line, which may have held it; an
        // inert line taken here was read into cmd_line.
        watcher_->took(run_.script, taken == Taken::command ? run_.cmd_line.view()
                                    : taken == Taken::inert ? line
                                                            : std::string_view());
    }
    if (taken == Taken::missing) {
        script_ended_ = true;
        next_ = Next::abort;
        return true;
    }
    if (taken == Taken::inert) return false;
    command_start_ = run_.script.line_start();
    const Command command = command_of(run_.cmd_line.view());
    next_ = dispatch(command);
    return command != Command::none && command != Command::label;
}

bool Interpreter::step() {
    if (end_ != RunEnd::running) return false;
    while (next_ == Next::loop_head && run_.out->error() == 0) {
        if (!within_turn_limit()) {
            end_ = RunEnd::turn_limit;
            return false;
        }
        if (turn() && next_ == Next::loop_head && run_.out->error() == 0) return true;
    }
    stop();
    return false;
}

// The end the last step met: the failure's message, or the end-of-run step.
void Interpreter::stop() {
    const Output& out = *run_.out;
    if (lines_ && command_start_ >= 0) {
        stop_.line = lines_->line_before(run_.script, command_start_ + 1);  // the last command's
    }
    next_ = settle_literals(next_);
    if (next_ == Next::abort && hold_failures_ && !failure_held_) {
        failure_held_ = true;  // step() comes back here: nothing else runs in between
        return;
    }
    if (next_ == Next::abort) {
        failure_held_ = false;
        fatal_exit();
        end_ = RunEnd::failed;
        return;
    }
    if (next_ == Next::end_run && out.error() == 0) end_of_run();
    end_ = out.error() == 0 ? RunEnd::completed : RunEnd::output_failed;
}

bool Interpreter::jump_to(std::string_view target) {
    if (end_ != RunEnd::running || failure_held_ || next_ != Next::loop_head) return false;
    int64_t resume = 0;
    if (search_target(run_.script, run_.program_start, target, run_.arg_line, resume) !=
        SearchEnd::found) {
        return false;
    }
    run_.script.seek(resume);
    return true;
}

const RunStop& Interpreter::where() {
    // A run paused between two steps can be looked at (a debugger shows its value files): the
    // literals' files as they stand, a file that cannot be written ending the run there.
    stop_.failure_ahead = failure_held_ ? run_.failure : std::string();
    if (end_ == RunEnd::running && !failure_held_) {
        if (const std::string failure = values_.settle_literals(); !failure.empty()) {
            next_ = run_.fail(failure);
            stop();
        }
    }
    stop_.end = end_;
    stop_.last_condition = run_.last_condition;
    stop_.failure = end_ == RunEnd::failed ? run_.failure : std::string();
    if (end_ != RunEnd::running) {
        stop_.loops.clear();
        return stop_;
    }
    if (!lines_) lines_ = std::make_unique<RunLines>();
    if (!failure_held_) stop_.line = lines_->next_command(run_.script, run_.script.tell());
    stop_.loops.resize(static_cast<size_t>(loops_.depth));
    for (int i = 0; i < loops_.depth; ++i) {
        const LoopEntry& entry = loops_.entries[i];
        // The loop's position is the start of its count line, right after the do line.
        stop_.loops[static_cast<size_t>(i)] = {lines_->line_before(run_.script, entry.position),
                                               entry.count};
    }
    return stop_;
}

// The chain of tests, in the order of the language table. Every handler but doend's goes back
// to the loop head: the keyword that commentary, display, newscreen and a failed numeric if
// leave in cmd_line matches no later test, and their reader is not failed, so the rest of the
// chain would change nothing.
Next Interpreter::dispatch(Command command) {
    switch (command) {
        case Command::none:
        case Command::label:
            return Next::loop_head;
        case Command::commentary:
            return run_commentary(run_);
        case Command::go_to:
            return run_goto(run_, jumps_);
        case Command::do_loop:
            return run_do(run_, loops_);
        case Command::display:
            return run_display(run_);
        case Command::doend:
            return run_doend(run_, loops_);
        case Command::if_condition:
            return run_if(run_, values_);
        case Command::variable:
            return run_variable(run_, values_);
        case Command::userinput:
            return forget_script_bytes(run_userinput(run_, values_));
        case Command::newscreen:
            return run_newscreen(run_);
        case Command::pager:
            return forget_script_bytes(run_pager(run_, values_));
        case Command::system:
            return forget_script_bytes(run_system_command(run_, values_));
        case Command::end:
            return Next::end_run;
    }
    return Next::loop_head;
}

Next Interpreter::end_of_run() {
    run_.script.close();
    const RunFlags& flags = run_.flags;
    if (flags.keep_files) return Next::end_run;
    Output& out = *run_.out;
    if (flags.variables_used || flags.commands_used) out.write(shown::deleting);
    if (!out.flush()) return Next::end_run;  // a failed run deletes nothing
    if (flags.variables_used) {
        deleted_variables_ =
            delete_files_with_extension(run_.folder, variable_extension.data()) != 0;
    }
    if (flags.commands_used) {
        deleted_returns_ = delete_files_with_extension(run_.folder, return_extension.data()) != 0;
    }
    return Next::end_run;
}

// The literals' files as the run leaves them, before its end shows, deletes or leaves
// anything; a run that failed already keeps its own message.
Next Interpreter::settle_literals(Next next) {
    const std::string failure = values_.settle_literals();
    return failure.empty() || next == Next::abort ? next : run_.fail(failure);
}

// The one place a failed run ends: its message on standard output, why on standard error,
// then to the watcher.
Next Interpreter::fatal_exit() {
    run_.out->write(run_.failure);
    run_.out->flush();
    if (!run_.failure_note.empty()) std::fputs(run_.failure_note.c_str(), stderr);
    if (watcher_ != nullptr) watcher_->failed(run_.failure);
    failure_.failed = true;
    if (failure_.script_found) failure_.line = failing_line();
    return Next::abort;
}

// The line of the command the run failed in, worked out once it has (a trace counts as it
// goes): the line of the last turn's command, the last line when the script ended before a
// command, line 1 before the first turn, where beginprogram belongs.
int64_t Interpreter::failing_line() {
    if (!lines_) lines_ = std::make_unique<RunLines>();
    if (script_ended_) return lines_->last_line(run_.script);
    return command_start_ < 0 ? 1 : lines_->line_before(run_.script, command_start_ + 1);
}

int Interpreter::run(const RunOptions& run_options, RunWatcher* watcher) {
    Platform platform;  // as a fresh process finds it, whatever an earlier run left
    return run(platform, run_options, watcher);
}

int Interpreter::run(Platform& platform, const RunOptions& run_options, RunWatcher* watcher) {
    if (begin(platform, run_options, watcher)) {
        while (step()) {
        }
    }
    return finish();
}

bool Interpreter::begin(Platform& platform, const RunOptions& run_options, RunWatcher* watcher) {
    run_.platform = &platform;
    run_.out = &platform.output();
    run_.folder = Folder(platform, run_options.folder);
    run_.options = run_options;
    deleted_variables_ = deleted_returns_ = false;
    watcher_ = watcher;
    next_ = Next::loop_head;
    end_ = RunEnd::running;
    command_start_ = -1;
    script_ended_ = false;
    failure_ = Failure{};
    run_.failure_note.clear();
    stop_ = RunStop{};
    lines_.reset();
    // Before the screen is cleared: a refused code page leaves the terminal as it was.
    if (std::string refused = codepage_start(platform, run_.options.codepage); !refused.empty()) {
        std::fputs(refused.c_str(), stderr);
        end_ = RunEnd::refused;
        return false;
    }
    next_ = start_up();
    if (next_ != Next::loop_head) stop();
    return end_ == RunEnd::running;
}

int Interpreter::finish() {
    Platform& platform = *run_.platform;
    if (end_ == RunEnd::running) end_ = RunEnd::stopped;
    int status = next_ == Next::abort ? 1 : 0;
    if (end_ == RunEnd::refused) {
        status = 2;
    } else {
        if (watcher_ != nullptr) watcher_->closed();
        values_.settle_literals();  // a run left before its end (a turn limit) leaves them too
        run_.script.close();  // after an error too: a run holds no file once it has ended
        values_.reset();      // what the run learnt of the folder goes with it
        status = platform.finish(status);
    }
    watcher_ = nullptr;
    lines_.reset();
    run_.platform = nullptr;  // the entry is the caller's, and may end now
    run_.out = nullptr;
    run_.folder = Folder{};
    return status;
}
