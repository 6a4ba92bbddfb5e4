// variable blocks and userinput: the two commands that write variable files.
#pragma once

#include "core/run_state.h"
#include "store/variable_store.h"

Next run_variable(RunState& run, VariableStore& values);
Next run_userinput(RunState& run, VariableStore& values);
