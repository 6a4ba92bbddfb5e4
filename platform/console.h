// The console screen: clearing acts on the terminal itself, never on standard output.
#pragma once

// Clears the controlling terminal and puts the cursor at the top left; does nothing
// when the process has no controlling terminal. Pending standard output goes first.
void console_clear();
