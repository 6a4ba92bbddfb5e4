// goto: a search of the script from the program start for the first line equal to the target.
#pragma once

#include "core/fatal.h"

class Interpreter;

Next run_goto(Interpreter& in);
