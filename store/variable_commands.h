// variable blocks and userinput: the two commands that write variable files.
#pragma once

#include "core/fatal.h"

class Interpreter;

Next run_variable(Interpreter& in);
Next run_userinput(Interpreter& in);
