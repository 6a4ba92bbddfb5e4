// What each system's body of the keyboard provides to the reads of keyboard.cpp.
#pragma once

// The next typed character as the script's code page stores it: every byte of it read, and no
// byte after it kept; -1 once the input has ended.
int keyboard_next_typed();
// Gives back to standard input what the last read took from it beyond the characters used.
void keyboard_finish();
