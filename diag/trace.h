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

// Reads the script a second time, through a reader and a line counter of its own that share
// the run's descriptor by positioned reads: the run's reader and its positions are never
// touched, the trace takes no descriptor the run could need and reads the very file the run
// reads, and the run pays for nothing until open().
class Tracer final : public RunWatcher {
  public:
    Tracer() = default;
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;
    ~Tracer() { close(); }

    // Right after the run opened its script, whether or not it could: from now on the message
    // that ends the run is shown as a last line "FILE:LINE: error: MESSAGE". The run's output
    // is sent early before each trace line, so both keep their order.
    void opened(Output& out, const ScriptReader& script, const std::string& shown_name) override;
    // At the head of a turn: shows the command line the turn is about to read.
    void turn(const ScriptReader& script) override;
    void failed(std::string_view message) override;
    void closed() override { close(); }
    void close();

  private:
    struct Reading {
        ScriptReader reader{ReaderRole::script};
        LineCounter lines;
        LineBuffer line;
        uint64_t drops = 0;  // the run's buffer drops this reading has followed
    };
    void follow(const ScriptReader& script);
    void write(const std::string& text);

    std::unique_ptr<Reading> reading_;
    Output* out_ = nullptr;
    std::string name_;
    int64_t failing_line_ = 0;  // the line of the command being run; 0 for none
};
