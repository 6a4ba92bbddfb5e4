// Tracer: each command line a run takes, as "FILE:LINE: TEXT" on standard error (--trace).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/run_state.h"
#include "core/script_reader.h"
#include "diag/line_counter.h"
#include "platform/output.h"

// Takes each command line from the run as the run takes it, and its line number from a line
// counter of its own that shares the run's descriptor by positioned reads: the run's reader
// and its positions are never touched, the trace takes no descriptor the run could need and
// counts in the very file the run reads, and the run pays for nothing until opened(). The
// lines go out through the trace's buffer (platform/trace_output.h).
class Tracer final : public RunWatcher {
  public:
    Tracer() = default;
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;
    ~Tracer() { close(); }

    // Right after the run opened its script, whether or not it could: from now on the message
    // that ends the run is shown as a last line "FILE:LINE: error: MESSAGE".
    // Where standard error reaches the file of out, the run's output, both keep their order.
    void opened(Output& out, const ScriptReader& script, const std::string& shown_name) override;
    // Show the lines the main loop passes over (blank ones excepted) and takes.
    void passed(const ScriptReader& script, std::string_view line) override;
    void took(const ScriptReader& script, std::string_view line) override;
    void failed(std::string_view message) override;
    void closed() override { close(); }
    // Sends what is pending.
    void close();

  private:
    void follow(const ScriptReader& script);
    // line lies in the script's buffer when readable says so, with bytes to read after it.
    void show(std::string_view line, bool readable);

    std::unique_ptr<LineCounter> lines_;
    uint64_t drops_ = 0;  // the run's buffer drops the counter has followed
    std::string name_;
    std::string prefix_;  // "NAME:", and 16 bytes for a copy a block at a time
    size_t prefix_size_ = 0;
    int64_t failing_line_ = 0;  // the line of the command being run; 0 for none
    // Where the line after the one passed over last begins, -1 when unknown: a line passed
    // over there is the line after it, and needs no count.
    int64_t next_start_ = -1;
};
