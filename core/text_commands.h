// Text commands: display blocks, comment blocks and newscreen.
#pragma once

#include "core/fatal.h"

class Interpreter;

Next run_display(Interpreter& in);
Next run_commentary(Interpreter& in);
Next run_newscreen(Interpreter& in);
