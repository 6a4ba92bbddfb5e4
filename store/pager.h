// viewvariable and showreturns: a value file shown 24 lines a page.
#pragma once

#include "core/fatal.h"

class Interpreter;

Next run_pager(Interpreter& in);
