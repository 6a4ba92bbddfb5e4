// Platform: the state of one entry into the system (a run, a check, the help or version text):
// its output, keyboard, console, code page and what it learns of files, made fresh by each.
#pragma once

#include <memory>

#include "platform/keyboard.h"
#include "platform/output.h"

class Platform;

// Each system's own state, defined only where its bodies are, which make and destroy it.
struct PlatformState;
PlatformState* make_platform_state(Platform& owner);
void destroy_platform_state(PlatformState* state);
// The standard output and standard input of the process, as an entry's state holds them.
OutputSink& standard_output(PlatformState& state);
KeyboardSource& standard_keyboard(PlatformState& state);

// Making one gives the process's platform as a fresh process finds it: no output pending or
// failed, nothing known of standard input, the terminal, the code page or the umask. Every
// platform call that acts on an entry's state is handed its Platform (or a Folder made from
// it): no state is the process's, so two entries alive at once each keep their own, and an
// entry never sees what another one left.
class Platform {
  public:
    // Output to standard output, typed text from standard input.
    Platform();
    // Output to sink, typed text from keys; both outlive the platform.
    Platform(OutputSink& sink, KeyboardSource& keys);
    // Output to standard output, typed text from keys, which outlives the platform.
    explicit Platform(KeyboardSource& keys);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Output& output() { return *output_; }
    KeyboardSource& keyboard() { return *keyboard_; }
    PlatformState& state() { return *state_; }
    const PlatformState& state() const { return *state_; }

    // The entry's exit status: status, or 1 when a write to its output failed, which is then
    // said on standard error ("talvero: error writing standard output: REASON"). Flushes the
    // output first.
    int finish(int status);

  private:
    PlatformState* state_;
    std::unique_ptr<Output> output_;  // its buffer stays off the stack
    KeyboardSource* keyboard_;
};
