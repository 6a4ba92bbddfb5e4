// Text commands: display blocks, comment blocks and newscreen.
#pragma once

#include "core/run_state.h"

Next run_display(RunState& run);
Next run_commentary(RunState& run);
Next run_newscreen(RunState& run);
