// DebugRun: the interpreter's steps on the debugger's console, in the run's folder.
#include "dap/debug_run.h"

#include "core/script_lookup.h"
#include "driver/interpreter.h"
#include "platform/codepage.h"
#include "platform/platform.h"

struct DebugRun::State {
    std::unique_ptr<Platform> platform;
    Interpreter interpreter;
    std::string script_path;
    bool begun = false;
    bool finished = false;
};

DebugRun::DebugRun() : state_(std::make_unique<State>()) {}

DebugRun::~DebugRun() { abandon(); }

bool DebugRun::start(const LaunchSettings& settings, OutputSink& out, KeyboardSource& keys,
                     std::string& refused) {
    State& s = *state_;
    s.platform = std::make_unique<Platform>(out, keys);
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
    if (at.end != RunEnd::running && !s.finished) {
        s.finished = true;
        stand_.ended = true;
        stand_.status = s.interpreter.finish();
    }
}

void DebugRun::abandon() {
    State& s = *state_;
    if (s.finished || !s.begun) return;
    s.finished = true;
    stand_.ended = true;
    stand_.status = s.interpreter.finish();
}

std::string DebugRun::script_path() const { return state_->script_path; }
