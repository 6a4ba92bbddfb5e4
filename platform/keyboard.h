// Keyboard reads: one typed line or one character, from a run's keyboard source.
#pragma once

#include <cstddef>

class Output;

// The most characters one keyboard line read takes from a typed line.
constexpr int keyboard_line_limit = 79;

// Where a run's typed text comes from: standard input by default (each system's own, which
// converts the terminal's set to the script's code page), or a source of a front end's own (a
// test's memory, a debugger's input, a browser's terminal). A source may block until a byte
// is typed.
class KeyboardSource {
  public:
    // The next typed byte, in the script's code page; -1 once the input has ended, and from
    // then on for the rest of the run.
    virtual int next() = 0;
    // A read is done: what the source took from its input beyond the bytes delivered is given
    // back, so that a program started next reads it.
    virtual void finish() {}

  protected:
    ~KeyboardSource() = default;
};

// Both reads take from the source no byte beyond what they deliver, so the rest of a typed
// line stays for the next read, or for a program started later. Pending output is flushed
// first. At the end of the input, or at a Ctrl-Z, the input has ended for the rest of the
// run: every later read returns at once.

// One typed line by the text-file line rule (CR dropped, LF ends the line and is consumed)
// into line, zero-terminated: at most size - 1 characters, the rest of a longer line stays
// unread. At the end of the input the line is empty.
void keyboard_read_line(Output& out, KeyboardSource& keys, char* line, size_t size);

// One character, CR dropped, white space delivered like any other; false and no character
// at the end of the input.
bool keyboard_read_char(Output& out, KeyboardSource& keys, char& ch);
