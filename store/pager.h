// viewvariable and showreturns: a value file shown 24 lines a page.
#pragma once

#include "core/run_state.h"
#include "store/variable_store.h"

Next run_pager(RunState& run, VariableStore& values);
