// Tracer: each command line a run takes, as "FILE:LINE: TEXT" on standard error (--trace).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/script_reader.h"
#include "diag/line_counter.h"

// Reads the script a second time, through a reader and a line counter of its own, so the
// run's reader and its positions are never touched; the run pays for nothing until open().
class Tracer {
  public:
    // From now on a fatal message is shown as a last line "FILE:LINE: error: MESSAGE".
    void open(const std::string& path, const std::string& shown_name);
    // At the head of a turn: shows the command line the turn is about to read.
    void turn(ScriptReader& script);
    void close();
    ~Tracer() { close(); }

  private:
    struct Reading {
        ScriptReader reader{ReaderRole::script};
        LineCounter lines;
        LineBuffer line;
    };
    static void on_fatal(std::string_view message, void* tracer);
    void write(const std::string& text);

    std::unique_ptr<Reading> reading_;
    std::string name_;
    int64_t failing_line_ = 0;  // the line of the command being run; 0 for none
};
