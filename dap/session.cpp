// The debug adapter: requests handled between two commands of the run, stops decided after each.
#include "dap/session.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "dap/breakpoint_conditions.h"
#include "dap/channel.h"
#include "dap/console.h"
#include "dap/debug_run.h"
#include "dap/goto_targets.h"
#include "dap/stop_lines.h"
#include "dap/value_view.h"
#include "platform/client_terminal.h"
#include "platform/codepage.h"
#include "platform/executable.h"
#include "platform/protocol_streams.h"
#include "store/variable_store.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int thread_id = 1;
constexpr const char* failure_filter = "failure";
// How long the client may take to answer runInTerminal, and its terminal's process to connect.
constexpr int terminal_answer_ms = 15000;
constexpr int terminal_connect_ms = 10000;

// The references of the scopes; a value file's lines are value_base and up.
enum Reference : int64_t {
    variables_scope = 1,
    returns_scope = 2,
    loops_scope = 3,
    condition_scope = 4,
    value_base = 1000,
};

// Thrown out of the run's keyboard read when the client ends the session meanwhile: the run
// is left where it stands, as an interruption leaves it.
struct Abandoned {};

// A message of the run without the line break the screen shows it with.
std::string one_line(std::string message) {
    if (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
}

std::string absolute(const std::string& path) {
    std::error_code error;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), error), error);
    return p.string();
}

class Session {
  public:
    Session(DapChannel& channel, ProtocolStreams& streams, std::string code_page)
        : channel_(channel), streams_(streams), code_page_(std::move(code_page)) {}
    int serve();

  private:
    // What the session is doing; the moves are in the handlers below.
    enum class Stage {
        idle,         // no launch yet
        configuring,  // launched; breakpoints come until configurationDone
        running,
        stopped,
        reading,  // the run waits for a typed line, shown as stopped
        ended,    // the run is over; the client may still ask and disconnect
        closed,
    };
    // How the run goes on from a stop.
    enum class Mode { run, step, step_out };

    void handle(const json& message);
    void answer(const std::string& command, const json& request, const json& args);
    void launch(const json& request, const json& args);
    bool open_terminal(const json& args);
    std::optional<json> response_to(int64_t seq, int timeout_ms);
    std::optional<json> next_message(bool wait);
    void wait_for_terminal();
    void break_in();
    void configuration_done(const json& request);
    void set_breakpoints(const json& request, const json& args);
    void resume(const json& request, Mode mode);
    void pause(const json& request);
    void end_session(const json& request, bool disconnect);
    void evaluate(const json& request, const json& args);
    void set_variable(const json& request, const json& args);
    void goto_targets(const json& request, const json& args);
    void go_to(const json& request, const json& args);
    const GotoTarget* movable_to(int64_t line) const;
    void set_exception_breakpoints(const json& request, const json& args);
    bool fires(LineBreakpoint& breakpoint);
    std::string first_line_of(const std::string& name);
    json stack_trace() const;
    json scopes() const;
    json variables(int64_t reference);
    json value_variables(const std::string& extension);

    void advance();
    void decide();
    bool left_loop(const RunStand& at) const;
    void stop(const std::string& reason, const std::string& description = "");
    void finish_run();
    void abandon_run();
    bool wait_for_line(std::string& line);
    std::string waits_for() const;
    json breakpoint_at(const json& asked);
    json source() const;
    int64_t client_line(int64_t line) const { return line - line_offset_; }
    std::string utf8(std::string_view text) const {
        return codepage_text_to_utf8(settings_.codepage, text);
    }

    DapChannel& channel_;
    ProtocolStreams& streams_;
    std::string code_page_;
    Stage stage_ = Stage::idle;
    Mode mode_ = Mode::run;
    LaunchSettings settings_;
    bool stop_on_entry_ = false;
    bool no_debug_ = false;
    int64_t line_offset_ = 0;  // 1 when the client counts lines from 0
    std::string script_path_;
    StopLines stop_lines_;
    GotoTargets goto_targets_;
    std::vector<LineBreakpoint> breakpoints_;  // on the lines they landed on
    bool stop_before_failure_ = false;
    json asked_breakpoints_;            // set before launch, placed at launch
    bool pause_asked_ = false;
    size_t out_depth_ = 0;      // stepOut: the loops open when it was asked
    int64_t out_do_line_ = 0;   // and the do line of the innermost
    int64_t stopped_line_ = 0;  // the command the run stands at, or reads the keyboard in
    int64_t last_if_line_ = 0;  // the line of the last if run
    std::vector<ShownValue> shown_values_;  // what the references of this stop show
    std::unique_ptr<ConsoleOutput> output_;
    std::unique_ptr<ConsoleInput> input_;
    std::unique_ptr<DebugRun> run_;
    bool disconnected_ = false;
    bool client_runs_terminals_ = false;  // initialize said supportsRunInTerminalRequest
    std::unique_ptr<ClientTerminal> terminal_;  // the run's screen and keyboard, when taken
    std::unique_ptr<TerminalInput> terminal_input_;
    bool reading_terminal_ = false;  // the run waits in a read of the terminal
    std::deque<json> deferred_;      // requests that came while launch awaited the client
};

int Session::serve() {
    while (stage_ != Stage::closed) {
        const bool running = stage_ == Stage::running;
        std::optional<json> message = next_message(!running);
        if (message) {
            handle(*message);
        } else if (channel_.ended()) {
            break;
        } else if (channel_.take_interrupt()) {
            break_in();
        } else if (running) {
            advance();
        }
    }
    if (run_ && stage_ != Stage::ended && !run_->stand().ended) run_->abandon();
    if (terminal_ && run_) terminal_->release(run_->stand().status);
    return disconnected_ ? 0 : 1;
}

std::optional<json> Session::next_message(bool wait) {
    if (deferred_.empty()) return channel_.next(wait);
    json message = std::move(deferred_.front());
    deferred_.pop_front();
    return message;
}

void Session::handle(const json& message) {
    // A response to a request of the adapter's that came too late is left unanswered.
    if (message.is_object() && message.value("type", json()) == "response") return;
    if (!message.is_object() || message.value("type", json()) != "request" ||
        !message.contains("command") || !message["command"].is_string() ||
        !message.contains("seq") || !message["seq"].is_number_integer()) {
        channel_.refuse(message,
                        "not a request: a request is an object with type \"request\", "
                        "an integer seq and a command");
        return;
    }
    const json args = message.contains("arguments") && message["arguments"].is_object()
                          ? message["arguments"]
                          : json::object();
    try {
        answer(message["command"].get<std::string>(), message, args);
    } catch (const json::exception&) {
        channel_.refuse(message, "the arguments of the request are not as the protocol has them");
    }
}

void Session::answer(const std::string& command, const json& request, const json& args) {
    const bool launched = stage_ != Stage::idle;
    if (command == "initialize") {
        if (args.value("linesStartAt1", true) == false) line_offset_ = 1;
        client_runs_terminals_ = args.value("supportsRunInTerminalRequest", false) == true;
        channel_.respond(request, {{"supportsConfigurationDoneRequest", true},
                                   {"supportsTerminateRequest", true},
                                   {"supportsEvaluateForHovers", true},
                                   {"supportsConditionalBreakpoints", true},
                                   {"supportsHitConditionalBreakpoints", true},
                                   {"supportsLogPoints", true},
                                   {"supportsFunctionBreakpoints", false},
                                   {"supportsSetVariable", true},
                                   {"supportsGotoTargetsRequest", true},
                                   {"exceptionBreakpointFilters",
                                    json::array({{{"filter", failure_filter},
                                                  {"label", "before the run ends with an error"},
                                                  {"default", false}}})},
                                   {"supportsStepBack", false},
                                   {"supportsRestartRequest", false},
                                   {"supportsSingleThreadExecutionRequests", false}});
    } else if (command == "launch") {
        launch(request, args);
    } else if (command == "setBreakpoints") {
        set_breakpoints(request, args);
    } else if (command == "setExceptionBreakpoints") {
        set_exception_breakpoints(request, args);
    } else if (command == "configurationDone") {
        configuration_done(request);
    } else if (command == "threads") {
        channel_.respond(request,
                         {{"threads", json::array({{{"id", thread_id}, {"name", "script"}}})}});
    } else if (command == "disconnect" || command == "terminate") {
        end_session(request, command == "disconnect");
    } else if (!launched) {
        channel_.refuse(request, "no script is launched");
    } else if (command == "continue" || command == "next" || command == "stepIn" ||
               command == "stepOut") {
        resume(request, command == "continue"  ? Mode::run
                        : command == "stepOut" ? Mode::step_out
                                               : Mode::step);
    } else if (command == "pause") {
        pause(request);
    } else if (command == "stackTrace") {
        channel_.respond(request, stack_trace());
    } else if (command == "scopes") {
        channel_.respond(request, scopes());
    } else if (command == "variables") {
        channel_.respond(request, variables(args.value("variablesReference", int64_t{0})));
    } else if (command == "evaluate") {
        evaluate(request, args);
    } else if (command == "setVariable") {
        set_variable(request, args);
    } else if (command == "gotoTargets") {
        goto_targets(request, args);
    } else if (command == "goto") {
        go_to(request, args);
    } else {
        channel_.refuse(request, "unsupported request: " + command);
    }
}

void Session::launch(const json& request, const json& args) {
    if (stage_ != Stage::idle) {
        channel_.refuse(request, "a script is launched already");
        return;
    }
    if (!args.contains("program") || !args["program"].is_string() ||
        args["program"].get<std::string>().empty()) {
        channel_.refuse(request, "launch needs program: the script's name, NAME.TVR or a path");
        return;
    }
    LaunchSettings s;
    s.program = args["program"].get<std::string>();
    std::error_code error;
    s.folder = args.value("cwd", fs::current_path(error).string());
    s.codepage = code_page_;
    if (args.contains("args")) {
        const json& list = args["args"];
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string arg = list.at(i).get<std::string>();
            if (arg == "/keep") {
                s.keep_files = true;
            } else if (arg == "--no-clear") {
                s.no_clear = true;
            } else if (arg == "--codepage" && i + 1 < list.size()) {
                s.codepage = list.at(++i).get<std::string>();
            } else if (arg.rfind("--codepage=", 0) == 0 && arg.size() > 11) {
                s.codepage = arg.substr(11);
            } else {
                channel_.refuse(request, "launch: argument '" + arg +
                                             "' is not taken (only /keep, --no-clear and "
                                             "--codepage CP)");
                return;
            }
        }
    }
    settings_ = s;
    stop_on_entry_ = args.value("stopOnEntry", false);
    no_debug_ = args.value("noDebug", false);
    run_ = std::make_unique<DebugRun>();
    std::string refused;
    bool started = false;
    if (open_terminal(args)) {
        terminal_input_ = std::make_unique<TerminalInput>([this] { wait_for_terminal(); });
        terminal_->take_standard_streams();
        terminal_->watch_interrupts([this] { channel_.interrupt(); });
        started = run_->start_on_terminal(settings_, *terminal_input_, *terminal_, refused);
        if (!started) terminal_->release(1);
    } else {
        output_ = std::make_unique<ConsoleOutput>(settings_.codepage, [this](const std::string& t) {
            streams_.drain();
            channel_.event("output", {{"category", "stdout"}, {"output", t}});
        });
        input_ = std::make_unique<ConsoleInput>(
            [this](std::string& line) { return wait_for_line(line); });
        started = run_->start(settings_, *output_, *input_, refused);
    }
    if (!started) {
        if (!refused.empty() && refused.back() == '\n') refused.pop_back();
        run_.reset();
        terminal_.reset();
        channel_.refuse(request, refused);
        return;
    }
    script_path_ = absolute(run_->script_path());
    if (!stop_lines_.read(run_->script_path())) stop_lines_ = StopLines{};
    if (!goto_targets_.read(run_->script_path())) goto_targets_ = GotoTargets{};
    stage_ = Stage::configuring;
    channel_.respond(request, nullptr);
    channel_.event("initialized", nullptr);
    if (asked_breakpoints_.is_array()) {
        for (const json& b : asked_breakpoints_) {
            json placed = breakpoint_at(b);
            channel_.event("breakpoint", {{"reason", "changed"}, {"breakpoint", placed}});
        }
    }
}

json Session::source() const {
    return {{"name", fs::path(script_path_).filename().string()}, {"path", script_path_}};
}

// A breakpoint asked for on a line as the client counts it; ids are the lines they land on.
// A condition or hit count that cannot be read leaves it unverified, saying why.
json Session::breakpoint_at(const json& asked) {
    const int64_t line = asked.value("line", int64_t{0}) + line_offset_;
    PlacedBreakpoint placed = stop_lines_.place(line);
    LineBreakpoint breakpoint;
    breakpoint.line = placed.line;
    std::string error;
    const auto text = [&](const char* key) {
        const json v = asked.value(key, json(""));
        return codepage_text_from_utf8(settings_.codepage, v.is_string() ? v.get<std::string>() : "");
    };
    if (const std::string condition = text("condition"); placed.verified && !condition.empty()) {
        breakpoint.condition = read_condition(condition, error);
        if (!breakpoint.condition) placed = {false, placed.line, "condition not taken: " + error};
    }
    if (const std::string hits = text("hitCondition"); placed.verified && !hits.empty()) {
        const std::optional<HitCount> count = read_hit_count(hits, error);
        if (count) breakpoint.hit_count = *count;
        if (!count) placed = {false, placed.line, "hit count not taken: " + error};
    }
    breakpoint.log_message = text("logMessage");
    json b = {
        {"verified", placed.verified}, {"line", client_line(placed.line)}, {"source", source()}};
    b["id"] = placed.line;
    if (!placed.message.empty()) b["message"] = utf8(placed.message);
    if (placed.verified) breakpoints_.push_back(std::move(breakpoint));
    return b;
}

void Session::set_exception_breakpoints(const json& request, const json& args) {
    const json filters = args.value("filters", json::array());
    stop_before_failure_ = false;
    json placed = json::array();
    for (const json& f : filters.is_array() ? filters : json::array()) {
        const bool ours = f.is_string() && f.get<std::string>() == failure_filter;
        if (ours) stop_before_failure_ = true;
        placed.push_back({{"verified", ours}});
    }
    channel_.respond(request, {{"breakpoints", placed}});
}

std::string Session::first_line_of(const std::string& name) {
    std::string line;
    const std::string file = variable_file_name(name, name_encoding(settings_.codepage));
    if (!run_->first_line(file, line)) return "(no " + file + ")";
    return line;
}

// Whether a hit of the breakpoint stops the run: its condition holds and its hit count
// passes; a logpoint then shows its message and lets the run go on.
bool Session::fires(LineBreakpoint& breakpoint) {
    if (breakpoint.condition) {
        const JudgedCondition judged = run_->judge(*breakpoint.condition);
        if (!judged.failure.empty() && !breakpoint.told_unjudged) {
            breakpoint.told_unjudged = true;
            const std::string message = one_line(judged.failure);
            channel_.event("output",
                           {{"category", "console"},
                            {"output", "breakpoint on line " +
                                           std::to_string(client_line(breakpoint.line)) +
                                           ": the condition is not judged: " + utf8(message) +
                                           "\n"}});
        }
        if (!judged.holds) return false;
    }
    ++breakpoint.hits;
    if (!breakpoint.hit_count.passes(breakpoint.hits)) return false;
    if (breakpoint.log_message.empty()) return true;
    streams_.drain();
    const std::string text = log_text(breakpoint.log_message, [this](const std::string& name) {
        return first_line_of(name);
    });
    channel_.event("output", {{"category", "console"}, {"output", utf8(text) + "\n"}});
    return false;
}

void Session::set_breakpoints(const json& request, const json& args) {
    json asked = args.value("breakpoints", json::array());
    if (!asked.is_array()) asked = json::array();
    if (asked.empty() && args.contains("lines") && args["lines"].is_array()) {
        for (const json& l : args["lines"]) asked.push_back({{"line", l}});
    }
    json placed = json::array();
    if (stage_ == Stage::idle) {
        // Placed when launch tells which script they are for.
        asked_breakpoints_ = asked;
        for (const json& b : asked) {
            placed.push_back({{"verified", false},
                              {"line", b.value("line", int64_t{0})},
                              {"id", b.value("line", int64_t{0}) + line_offset_},
                              {"message", "placed when the script is launched"}});
        }
        channel_.respond(request, {{"breakpoints", placed}});
        return;
    }
    const json src = args.value("source", json::object());
    const std::string path = src.is_object() ? src.value("path", "") : "";
    const bool ours = !path.empty() && absolute(path) == script_path_;
    breakpoints_.clear();
    for (const json& b : asked) {
        if (ours) {
            placed.push_back(breakpoint_at(b));
        } else {
            placed.push_back({{"verified", false},
                              {"line", b.value("line", int64_t{0})},
                              {"message", "not the script being debugged"}});
        }
    }
    channel_.respond(request, {{"breakpoints", placed}});
}

// The client's terminal as the run's screen and keyboard, where launch asks for one and the
// client runs commands in terminals: the client is asked to start this program there, which
// hands its terminal over. Else, or when that fails, the debug console, and the console says
// why.
bool Session::open_terminal(const json& args) {
    const json console = args.value("console", json("internalConsole"));
    if (!console.is_string() || console == "internalConsole") return false;
    const std::string name = console.get<std::string>();
    const auto fall_back = [this, &name](const std::string& why) {
        channel_.event("output", {{"category", "console"},
                                  {"output", "console \"" + name + "\" is not taken" + why +
                                                 ": the run's screen and keyboard are the "
                                                 "debug console\n"}});
        return false;
    };
    if (name != "integratedTerminal" && name != "externalTerminal") return fall_back("");
    if (!client_runs_terminals_) {
        return fall_back(" (the client did not say it supports runInTerminal)");
    }
    auto terminal = std::make_unique<ClientTerminal>();
    std::string why;
    if (!terminal->open(why)) return fall_back(" (" + why + ")");
    const std::string program = program_beside_executable("talvero-server");
    if (program.empty()) return fall_back(" (the adapter's own program is not found)");
    const auto [variable, value] = terminal->environment();
    const int64_t seq =
        channel_.request("runInTerminal", {{"kind", name == "integratedTerminal" ? "integrated"
                                                                                  : "external"},
                                           {"title", "talvero " + settings_.program},
                                           {"cwd", settings_.folder},
                                           {"args", json::array({program, "--dap"})},
                                           {"env", {{variable, value}}}});
    const std::optional<json> answer = response_to(seq, terminal_answer_ms);
    if (!answer) return fall_back(" (the client did not answer runInTerminal)");
    if (answer->value("success", false) != true) {
        const json message = answer->value("message", json(""));
        return fall_back(" (the client refused runInTerminal" +
                         (message.is_string() && !message.get<std::string>().empty()
                              ? ": " + message.get<std::string>()
                              : std::string()) +
                         ")");
    }
    if (!terminal->accept(terminal_connect_ms, [this] { return !channel_.ended(); }, why)) {
        return fall_back(" (the process in the client's terminal: " + why + ")");
    }
    terminal_ = std::move(terminal);
    return true;
}

// The response to the adapter's request seq; what else comes meanwhile is handled after.
std::optional<json> Session::response_to(int64_t seq, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        std::optional<json> message = channel_.next_within(static_cast<int>(left.count()) + 1);
        if (!message) {
            if (channel_.ended()) return std::nullopt;
            continue;
        }
        if (message->is_object() && message->value("type", json()) == "response" &&
            message->value("request_seq", json()) == seq) {
            return message;
        }
        deferred_.push_back(std::move(*message));
    }
    return std::nullopt;
}

void Session::configuration_done(const json& request) {
    channel_.respond(request, nullptr);
    if (stage_ != Stage::configuring) return;
    stage_ = Stage::running;
    mode_ = Mode::run;
    if (stop_on_entry_ && !no_debug_ && !run_->stand().ended) {
        stop("entry");
        return;
    }
    decide();
}

// One command of the run, then whether it stops there.
void Session::advance() {
    stopped_line_ = run_->stand().line;
    if (stop_lines_.command_at(stopped_line_) == Command::if_condition) {
        last_if_line_ = stopped_line_;
    }
    try {
        run_->step();
    } catch (const Abandoned&) {
        abandon_run();
        return;
    }
    decide();
}

void Session::decide() {
    const RunStand& at = run_->stand();
    if (at.ended) {
        finish_run();
        return;
    }
    stopped_line_ = at.line;
    if (!at.failure_ahead.empty()) {
        const std::string message = one_line(at.failure_ahead);
        if (stop_before_failure_ && !no_debug_) {
            stop("exception", utf8(message));
        } else {
            advance();  // the run ends with its message, as a plain run
        }
        return;
    }
    bool breakpoint = false;
    for (LineBreakpoint& b : breakpoints_) {
        if (!no_debug_ && b.line == at.line && fires(b)) breakpoint = true;
    }
    if (pause_asked_) {
        stop("pause");
    } else if (breakpoint) {
        stop("breakpoint");
    } else if (mode_ == Mode::step) {
        stop("step");
    } else if (mode_ == Mode::step_out && left_loop(at)) {
        stop("step");
    }
}

// The loop stepped out of has ended, or the run reads outside its body (a goto left it).
bool Session::left_loop(const RunStand& at) const {
    if (at.loops.size() < out_depth_) return true;
    const LoopView& loop = at.loops[out_depth_ - 1];
    return loop.do_line == out_do_line_ && stop_lines_.outside_loop(loop.do_line, at.line);
}

void Session::stop(const std::string& reason, const std::string& description) {
    pause_asked_ = false;
    shown_values_.clear();  // a stop's references hold until the run goes on
    stage_ = reason == "pause" && !description.empty() ? Stage::reading : Stage::stopped;
    streams_.drain();
    json body = {{"reason", reason}, {"threadId", thread_id}, {"allThreadsStopped", true}};
    if (!description.empty()) body["description"] = description;
    if (reason == "breakpoint") {
        body["hitBreakpointIds"] = json::array({stopped_line_});
    }
    channel_.event("stopped", body);
}

void Session::finish_run() {
    if (output_) output_->finish();
    if (terminal_) terminal_->release(run_->stand().status);
    streams_.drain();
    stage_ = Stage::ended;
    channel_.event("exited", {{"exitCode", run_->stand().status}});
    channel_.event("terminated", nullptr);
}

void Session::abandon_run() {
    run_->abandon();
    if (terminal_) terminal_->release(run_->stand().status);
    streams_.drain();
    if (stage_ != Stage::closed) stage_ = Stage::ended;
    channel_.event("terminated", nullptr);
}

void Session::resume(const json& request, Mode mode) {
    channel_.respond(request, stage_ == Stage::reading || stage_ == Stage::stopped
                                  ? json{{"allThreadsContinued", true}}
                                  : json(nullptr));
    mode_ = mode;
    if (mode == Mode::step_out) {
        out_depth_ = run_->stand().loops.size();
        out_do_line_ = out_depth_ > 0 ? run_->stand().loops.back().do_line : 0;
    }
    // With no loop open there is nothing to step out of: the run goes on to its end.
    if (mode == Mode::step_out && out_depth_ == 0) mode_ = Mode::run;
    if (stage_ == Stage::stopped) stage_ = Stage::running;
}

void Session::pause(const json& request) {
    channel_.respond(request, nullptr);
    if (stage_ == Stage::running) pause_asked_ = true;
}

void Session::end_session(const json& request, bool disconnect) {
    channel_.respond(request, nullptr);
    const bool alive =
        run_ && stage_ != Stage::ended && stage_ != Stage::idle && !run_->stand().ended;
    if (disconnect) {
        disconnected_ = true;
        if (alive && (stage_ == Stage::reading || reading_terminal_)) {
            stage_ = Stage::closed;
            throw Abandoned{};
        }
        if (alive) abandon_run();
        stage_ = Stage::closed;
        return;
    }
    if (alive && (stage_ == Stage::reading || reading_terminal_)) throw Abandoned{};
    if (alive) abandon_run();
}

// The run reads the client's terminal: requests are answered until a byte is typed there. A
// pause stops the run inside its read; what is typed meanwhile waits until it goes on.
void Session::wait_for_terminal() {
    struct Reading {
        bool& flag;
        ~Reading() { flag = false; }
    };
    reading_terminal_ = true;
    const Reading reading{reading_terminal_};
    for (;;) {
        const bool running = stage_ == Stage::running;
        if (running && terminal_->typed(50)) return;
        std::optional<json> message = next_message(!running);
        if (message) {
            handle(*message);
        } else if (channel_.ended()) {
            throw Abandoned{};
        } else if (channel_.take_interrupt()) {
            break_in();
        }
        if (pause_asked_) {
            stop("pause", waits_for());
            stage_ = Stage::stopped;
        }
    }
}

// Waits, with the run shown as stopped, for the line the client types; requests are
// answered meanwhile, and a request to end the session ends the run inside its read.
bool Session::wait_for_line(std::string& line) {
    const Stage before = stage_;
    stop("pause", waits_for());
    for (;;) {
        std::optional<json> message = next_message(true);
        if (!message) {
            if (channel_.ended()) throw Abandoned{};
            continue;
        }
        if (message->is_object() && message->value("command", json()) == "evaluate" &&
            message->contains("arguments") && (*message)["arguments"].is_object() &&
            (*message)["arguments"].value("context", json()) == "repl") {
            const json& args = (*message)["arguments"];
            const json expression = args.value("expression", json(""));
            const std::string typed = expression.is_string() ? expression.get<std::string>() : "";
            channel_.respond(*message, {{"result", ""}, {"variablesReference", 0}});
            line = codepage_text_from_utf8(settings_.codepage, typed) + "\n";
            const bool resumed = mode_ != Mode::run || before == Stage::running;
            stage_ = Stage::running;
            if (resumed)
                channel_.event("continued",
                               {{"threadId", thread_id}, {"allThreadsContinued", true}});
            return true;
        }
        handle(*message);
    }
}

// A Ctrl-C in the client's terminal pauses the running script, as a debugger's break-in.
void Session::break_in() {
    if (stage_ == Stage::running) pause_asked_ = true;
}

std::string Session::waits_for() const {
    const std::string where = " (line " + std::to_string(client_line(stopped_line_)) + ")";
    const std::string in = terminal_ ? "the terminal" : "the debug console";
    if (stop_lines_.command_at(stopped_line_) == Command::pager) {
        return "the pager waits for RETURN, or X to stop: type it in " + in + where;
    }
    return "userinput waits for a line: type it in " + in + where;
}

json Session::stack_trace() const {
    const RunStand& at = run_->stand();
    json frames = json::array();
    const int64_t line = stage_ == Stage::reading ? stopped_line_ : at.line;
    frames.push_back({{"id", 0},
                      {"name", "line " + std::to_string(client_line(line))},
                      {"source", source()},
                      {"line", client_line(line)},
                      {"column", 1}});
    int64_t id = 1;
    for (auto loop = at.loops.rbegin(); loop != at.loops.rend(); ++loop, ++id) {
        frames.push_back({{"id", id},
                          {"name", "do, " + std::to_string(loop->passes_left) + " passes left"},
                          {"source", source()},
                          {"line", client_line(loop->do_line)},
                          {"column", 1}});
    }
    return {{"stackFrames", frames}, {"totalFrames", frames.size()}};
}

json Session::scopes() const {
    return {
        {"scopes",
         json::array({
             {{"name", "Variables"}, {"variablesReference", variables_scope}, {"expensive", false}},
             {{"name", "Returns"}, {"variablesReference", returns_scope}, {"expensive", false}},
             {{"name", "Loops"}, {"variablesReference", loops_scope}, {"expensive", false}},
             {{"name", "Last condition"},
              {"variablesReference", condition_scope},
              {"expensive", false}},
         })}};
}

json Session::value_variables(const std::string& extension) {
    json list = json::array();
    std::vector<ShownValue> files = value_files(settings_.folder, extension);
    for (ShownValue& f : files) {
        shown_values_.push_back(std::move(f));
        const ShownValue& shown = shown_values_.back();
        list.push_back(
            {{"name", utf8(shown.name)},
             {"value", shown.lines.empty() ? "" : utf8(shown.lines.front())},
             {"variablesReference", value_base + static_cast<int64_t>(shown_values_.size()) - 1}});
    }
    return list;
}

json Session::variables(int64_t reference) {
    json list = json::array();
    const RunStand& at = run_->stand();
    if (reference == variables_scope || reference == returns_scope) {
        list = value_variables(reference == variables_scope ? ".var" : ".ret");
    } else if (reference == loops_scope) {
        for (auto loop = at.loops.rbegin(); loop != at.loops.rend(); ++loop) {
            list.push_back({{"name", "do on line " + std::to_string(client_line(loop->do_line))},
                            {"value", std::to_string(loop->passes_left) + " passes left"},
                            {"variablesReference", 0}});
        }
    } else if (reference == condition_scope && at.condition.any) {
        const ConditionText c = stop_lines_.condition_at(last_if_line_);
        const auto item = [](const std::string& name, const std::string& value) {
            return json{{"name", name}, {"value", value}, {"variablesReference", 0}};
        };
        list.push_back(item("line", std::to_string(client_line(last_if_line_))));
        list.push_back(item("first operand", utf8(c.first)));
        list.push_back(item("comparison", utf8(c.comparison)));
        list.push_back(item("second operand", utf8(c.second)));
        list.push_back(item("outcome", at.condition.holds ? "holds" : "fails"));
    } else if (reference >= value_base &&
               static_cast<size_t>(reference - value_base) < shown_values_.size()) {
        const ShownValue& f = shown_values_[static_cast<size_t>(reference - value_base)];
        for (size_t i = 0; i < f.lines.size(); ++i) {
            list.push_back({{"name", std::to_string(i + 1)},
                            {"value", utf8(f.lines[i])},
                            {"variablesReference", 0}});
        }
    }
    return {{"variables", list}};
}

// Outside a keyboard read an expression is a condition in its one-line form, judged as a
// breakpoint's is, or a variable's name, or NAME.ret for a return file: the value is the
// file's first line.
void Session::evaluate(const json& request, const json& args) {
    const std::string expression = args.value("expression", "");
    std::string name = codepage_text_from_utf8(settings_.codepage, expression);
    std::string not_a_condition;
    if (const std::optional<ConditionLines> condition = read_condition(name, not_a_condition)) {
        const JudgedCondition judged = run_->judge(*condition);
        const std::string message = one_line(judged.failure);
        if (!message.empty()) {
            channel_.refuse(request, "the condition is not judged: " + utf8(message));
        } else {
            channel_.respond(request, {{"result", judged.holds ? "holds" : "does not hold"},
                                       {"variablesReference", 0}});
        }
        return;
    }
    const size_t dot = name.rfind('.');
    const bool is_return = dot != std::string::npos && name.substr(dot) == ".ret";
    const NameEncoding names = name_encoding(settings_.codepage);
    const std::string file = is_return ? return_file_name(name.substr(0, dot), names)
                                       : variable_file_name(name, names);
    std::vector<std::string> lines;
    if (name.empty() || !value_lines((fs::path(settings_.folder) / file).string(), lines)) {
        channel_.refuse(request, "no value file " + utf8(file) +
                                     " in the run's folder (the run is not reading the keyboard)");
        return;
    }
    channel_.respond(
        request, {{"result", lines.empty() ? "" : utf8(lines.front())}, {"variablesReference", 0}});
}

// A value file of the Variables or Returns scope set to one line, written as the variable
// command writes it; the response shows what the file holds after.
void Session::set_variable(const json& request, const json& args) {
    const int64_t scope = args.value("variablesReference", int64_t{0});
    const std::string name = codepage_text_from_utf8(settings_.codepage, args.value("name", ""));
    const std::string value = codepage_text_from_utf8(settings_.codepage, args.value("value", ""));
    if (stage_ != Stage::stopped && stage_ != Stage::reading) {
        channel_.refuse(request, "a value is set while the run is stopped");
        return;
    }
    if ((scope != variables_scope && scope != returns_scope) || name.size() <= 4) {
        channel_.refuse(request,
                        "a value is set as a whole: a file of the Variables or Returns scope");
        return;
    }
    const std::string stem = name.substr(0, name.size() - 4);
    const NameEncoding names = name_encoding(settings_.codepage);
    const std::string file = scope == variables_scope ? variable_file_name(stem, names)
                                                      : return_file_name(stem, names);
    if (value.find_first_of("\r\n") != std::string::npos) {
        channel_.refuse(request, "a value set here is one line");
        return;
    }
    if (const std::string failure = run_->write_value(file, value); !failure.empty()) {
        channel_.refuse(request, utf8(one_line(failure)));
        return;
    }
    channel_.respond(request, {{"value", utf8(value)}, {"variablesReference", 0}});
    channel_.event("invalidated", {{"areas", json::array({"variables"})}});
}

// The label of line when the stopped run can be moved there: no loop is open (a move out of
// one would leave it open, a move into one would reach its doend unopened) and the label,
// and the line a goto of it lands on, lie outside every do ... doend of the text.
const GotoTarget* Session::movable_to(int64_t line) const {
    if (stage_ != Stage::stopped || !run_->stand().loops.empty()) return nullptr;
    const GotoTarget* target = goto_targets_.at(line);
    if (target == nullptr || goto_targets_.at(goto_targets_.landing(target->label)) == nullptr) {
        return nullptr;
    }
    return target;
}

void Session::goto_targets(const json& request, const json& args) {
    const GotoTarget* target = movable_to(args.value("line", int64_t{0}) + line_offset_);
    json targets = json::array();
    if (target != nullptr) {
        targets.push_back({{"id", target->line},
                           {"label", utf8(target->label)},
                           {"line", client_line(target->line)}});
    }
    channel_.respond(request, {{"targets", targets}});
}

void Session::go_to(const json& request, const json& args) {
    const GotoTarget* target = movable_to(args.value("targetId", int64_t{0}));
    if (target == nullptr || !run_->jump_to(target->label)) {
        channel_.refuse(request,
                        "the run moves to a label only while stopped with no do loop open, to a "
                        "label outside every loop");
        return;
    }
    channel_.respond(request, nullptr);
    stopped_line_ = run_->stand().line;
    stop("goto");
}

}  // namespace

int serve_debug_adapter(const std::string& code_page) {
    ProtocolStreams streams;
    if (!streams.take()) {
        std::fputs("talvero: the debug adapter cannot set its standard streams apart\n", stderr);
        return 1;
    }
    DapChannel channel(streams.in(), streams.out());
    // Programs write in the terminal's set, UTF-8 as the protocol's: a character cut between
    // two reads of the pipe is held back until it is whole.
    ConsoleOutput programs("", [&channel](const std::string& text) {
        channel.event("output", {{"category", "stdout"}, {"output", text}});
    });
    streams.forward_programs(
        [&programs](std::string_view text) { programs.send(text.data(), text.size()); });
    channel.start();
    Session session(channel, streams, code_page);
    const int status = session.serve();
    streams.stop_forwarding();  // before what it forwards to goes
    return status;
}
