// viewvariable and showreturns: a value file shown 24 lines a page, with a prompt between pages.
#include "store/pager.h"

#include "core/interpreter.h"

Next run_pager(Interpreter&) { return Next::loop_head; }
