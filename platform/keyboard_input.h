// The keyboard source of standard input, over what each system's body of the keyboard provides.
#pragma once

#include "platform/keyboard.h"

class Platform;

// The next byte of the entry's standard input, -1 once the input has ended.
int keyboard_next_byte(Platform& entry);
// Gives back the byte keyboard_next_byte returned last, for the next call to deliver again.
void keyboard_give_back(Platform& entry);
// Whether the bytes come in the terminal's character set, to be converted into the script's
// code page; false when they are the code page's already (or no code page is set).
bool keyboard_converts(Platform& entry);
// Gives back to standard input what the last read took from it beyond the characters used.
void keyboard_finish(Platform& entry);

// Standard input as a keyboard source: typed characters converted into the script's code page
// as each is complete, every byte of one read and no byte after it kept (keyboard.cpp).
class StandardKeyboard final : public KeyboardSource {
  public:
    explicit StandardKeyboard(Platform& entry) : entry_(entry) {}
    int next() override;
    void finish() override { keyboard_finish(entry_); }

  private:
    Platform& entry_;
};
