// The console screen: clearing acts on the terminal itself, never on standard output.
#pragma once

// Clears the controlling terminal (on Windows, the console) and puts the cursor at the top
// left; does nothing when the process has none. Pending standard output goes first.
void console_clear();
