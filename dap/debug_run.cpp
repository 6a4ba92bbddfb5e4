// DebugRun: the interpreter on the debugger's console, in the run's folder.
#include "dap/debug_run.h"

#include "core/script_lookup.h"
#include "driver/interpreter.h"
#include "platform/codepage.h"
#include "platform/platform.h"

struct DebugRun::State {
    std::unique_ptr<Platform> platform;
    RunOptions options;
    Interpreter interpreter;
    std::string script_path;
};

DebugRun::DebugRun() : state_(std::make_unique<State>()) {}
DebugRun::~DebugRun() = default;

bool DebugRun::start(const LaunchSettings& settings, OutputSink& out, KeyboardSource& keys,
                     std::string& refused) {
    State& s = *state_;
    s.platform = std::make_unique<Platform>(out, keys);
    refused = codepage_start(*s.platform, settings.codepage);
    if (!refused.empty()) return false;
    s.options = RunOptions{};
    s.options.script_arg = settings.program;
    s.options.folder = settings.folder;
    s.options.keep_files = settings.keep_files;
    s.options.no_clear = settings.no_clear;
    s.options.codepage = settings.codepage;
    const Folder folder(*s.platform, settings.folder);
    s.script_path = folder.at(locate_script(folder, settings.program).path);
    stand_ = RunStand{};
    stand_.line = 0;
    return true;
}

void DebugRun::step() {
    State& s = *state_;
    stand_.status = s.interpreter.run(*s.platform, s.options);
    stand_.ended = true;
}

void DebugRun::abandon() { stand_.ended = true; }

std::string DebugRun::script_path() const { return state_->script_path; }
