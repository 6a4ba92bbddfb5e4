// The state of a Platform on POSIX, made and destroyed here, where its type is whole.
#include "platform/platform-posix.h"

PlatformState* make_platform_state(Platform& owner) { return new PlatformState(owner); }

void destroy_platform_state(PlatformState* state) { delete state; }

OutputSink& standard_output(PlatformState& state) { return state.output; }

KeyboardSource& standard_keyboard(PlatformState& state) { return state.keys; }
