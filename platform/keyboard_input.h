// What each system's body of the keyboard provides to the reads of keyboard.cpp.
#pragma once

// The next byte of standard input, -1 once the input has ended.
int keyboard_next_byte();
// Gives back the byte keyboard_next_byte returned last, for the next call to deliver again.
void keyboard_give_back();
// Whether the bytes come in the terminal's character set, to be converted into the script's
// code page; false when they are the code page's already (or no code page is set).
bool keyboard_converts();
// Gives back to standard input what the last read took from it beyond the characters used.
void keyboard_finish();
