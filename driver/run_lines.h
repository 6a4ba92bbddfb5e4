// RunLines: the line numbers of the places a run stands at, read beside the run's own reader.
#pragma once

#include <cstdint>

#include "core/line_buffer.h"
#include "core/script_reader.h"
#include "diag/line_counter.h"

// Reads the script a second time, through a reader and a line counter that share the run's
// bytes by positioned reads, as the trace does: the run's reader and its positions are never
// touched. Made only when a front end asks where a run stands, so a plain run pays nothing.
class RunLines {
  public:
    // The line of the command the run takes next from pos on: blank lines, labels and lines of
    // no command passed over, as a step passes over them. 0 when the script ends first.
    int64_t next_command(const ScriptReader& script, int64_t pos);
    // The line that the byte before pos is on (the line a read that stopped at pos read).
    int64_t line_before(const ScriptReader& script, int64_t pos);
    // The line of the script's last character; 1 for an empty script.
    int64_t last_line(const ScriptReader& script);
    // Forgets the script: the next question reads the run's bytes afresh.
    void forget() { known_ = false; }

  private:
    void follow(const ScriptReader& script);

    ScriptReader reader_{ReaderRole::script};
    LineCounter lines_;
    LineBuffer line_;
    uint64_t drops_ = 0;
    bool known_ = false;
};
