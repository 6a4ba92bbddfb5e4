// System command lines: an external program started with parameters from the script and files.
#pragma once

#include "core/run_state.h"
#include "store/variable_store.h"

Next run_system_command(RunState& run, VariableStore& values);
