// What standard error says after a run that ended with one of the language's messages.
#pragma once

#include <string>

#include "core/run_options.h"
#include "driver/interpreter.h"

// Where the run ended and how to look closer: "talvero: hello.TVR:12: the run ended here
// (talvero --check hello, --trace)"; for a script that was not there, the names looked for.
// Empty when the run did not end so, or a trace has already said where.
std::string failure_note(const RunOptions& options, const Interpreter::Failure& failure);
