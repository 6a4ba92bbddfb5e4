// The state of a Platform on Windows, made and destroyed here, where its type is whole.
#include "platform/platform-win32.h"

PlatformState* make_platform_state() { return new PlatformState; }

void destroy_platform_state(PlatformState* state) { delete state; }
