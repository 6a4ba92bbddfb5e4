// The keyboard source of standard input, over what each system's body of the keyboard provides.
#pragma once

#include "platform/keyboard.h"

class Platform;

// Standard input as each system's keyboard body reads it, a byte at a time.
struct StandardInput {
    // The next byte of the entry's standard input, -1 once the input has ended.
    virtual int next_byte(Platform& entry) = 0;
    // Gives back the byte next_byte returned last, for the next call to deliver again.
    virtual void give_back() = 0;
    // Whether the bytes come in the terminal's character set, to be converted into the
    // script's code page; false when they are the code page's already (or no code page is
    // set). By default, whenever the entry converts at all (keyboard.cpp).
    virtual bool converts(Platform& entry);
    // Gives back to standard input what the last read took from it beyond the characters used.
    virtual void finish() = 0;

  protected:
    ~StandardInput() = default;
};

// The entry's standard input (each system's keyboard body).
StandardInput& standard_input(Platform& entry);

// Standard input as a keyboard source: typed characters converted into the script's code page
// as each is complete, every byte of one read and no byte after it kept (keyboard.cpp).
class StandardKeyboard final : public KeyboardSource {
  public:
    explicit StandardKeyboard(Platform& entry) : entry_(entry) {}
    int next() override;
    void finish() override { standard_input(entry_).finish(); }

  private:
    Platform& entry_;
};
