// DebugRun: the interpreter's steps on the debugger's console, in the run's folder.
#include "dap/debug_run.h"

#include "core/script_lookup.h"
#include "dap/console.h"
#include "driver/interpreter.h"
#include "flow/condition.h"
#include "store/variable_store.h"
#include "platform/client_terminal.h"
#include "platform/codepage.h"
#include "platform/platform.h"

struct DebugRun::State {
    std::unique_ptr<Platform> platform;
    Interpreter interpreter;
    VariableStore values;  // the debugger's own reads and writes of the folder's files
    Folder folder;
    // The store afresh: the run changes the folder between two looks.
    VariableStore& fresh_values() {
        values.reset(folder);
        return values;
    }
    std::string script_path;
    NameEncoding names = NameEncoding::utf8;  // the run's, for the names of conditions
    bool begun = false;
    bool finished = false;
};

DebugRun::DebugRun() : state_(std::make_unique<State>()) {}

DebugRun::~DebugRun() { abandon(); }

bool DebugRun::start(const LaunchSettings& settings, OutputSink& out, KeyboardSource& keys,
                     std::string& refused) {
    state_->platform = std::make_unique<Platform>(out, keys);
    return begin(settings, refused);
}

bool DebugRun::start_on_terminal(const LaunchSettings& settings, TerminalInput& keys,
                                 const ClientTerminal& terminal, std::string& refused) {
    state_->platform = std::make_unique<Platform>(keys);
    keys.read_from(standard_keyboard(state_->platform->state()));
    terminal.clear_through(*state_->platform);
    return begin(settings, refused);
}

bool DebugRun::begin(const LaunchSettings& settings, std::string& refused) {
    State& s = *state_;
    // Asked first, so that launch can say why; the run itself then takes the code page.
    refused = codepage_start(*s.platform, settings.codepage);
    if (!refused.empty()) return false;
    RunOptions options;
    options.script_arg = settings.program;
    options.folder = settings.folder;
    options.keep_files = settings.keep_files;
    options.no_clear = settings.no_clear;
    options.codepage = settings.codepage;
    const Folder folder(*s.platform, settings.folder);
    s.script_path = folder.at(locate_script(folder, settings.program).path);
    s.folder = folder;
    s.names = name_encoding(settings.codepage);
    s.interpreter.hold_failures(true);
    s.interpreter.begin(*s.platform, options);
    s.begun = true;
    take_stand();
    return true;
}

void DebugRun::step() {
    if (stand_.ended) return;
    state_->interpreter.step();
    take_stand();
}

void DebugRun::take_stand() {
    State& s = *state_;
    const RunStop& at = s.interpreter.where();
    stand_.line = at.line;
    stand_.loops.clear();
    for (const OpenLoop& loop : at.loops) stand_.loops.push_back({loop.do_line, loop.passes_left});
    stand_.condition.any = at.last_condition != ConditionOutcome::none;
    stand_.condition.holds = at.last_condition == ConditionOutcome::held;
    stand_.failure_ahead = at.failure_ahead;
    if (at.end != RunEnd::running && !s.finished) {
        s.finished = true;
        stand_.ended = true;
        stand_.status = s.interpreter.finish();
    }
}

// What a shell reports of a run that Ctrl-C ended, which an abandoned run stands for.
constexpr int interrupted_status = 130;

void DebugRun::abandon() {
    State& s = *state_;
    if (s.finished || !s.begun) return;
    s.finished = true;
    stand_.ended = true;
    s.interpreter.finish();
    stand_.status = interrupted_status;
}

std::string DebugRun::script_path() const { return state_->script_path; }

bool DebugRun::jump_to(const std::string& label) {
    if (stand_.ended || !state_->interpreter.jump_to(label)) return false;
    take_stand();
    return true;
}

JudgedCondition DebugRun::judge(const ConditionLines& condition) {
    return judge_condition(state_->fresh_values(), condition, state_->names);
}

bool DebugRun::first_line(const std::string& file_name, std::string& line) {
    LineBuffer buf;
    if (!state_->fresh_values().read_first_line(file_name, buf)) return false;
    line = buf.text;
    return true;
}

std::string DebugRun::write_value(const std::string& file_name, const std::string& line) {
    ValueWriter writer = state_->fresh_values().create_value(file_name);
    if (!writer.created()) return writer.failure();
    writer.write_line(line);
    if (!writer.created() || !writer.close()) return writer.failure();
    return {};
}
