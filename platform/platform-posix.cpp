// The state of a Platform on POSIX, made and destroyed here, where its type is whole.
#include "platform/platform-posix.h"

PlatformState* make_platform_state() { return new PlatformState; }

void destroy_platform_state(PlatformState* state) { delete state; }
