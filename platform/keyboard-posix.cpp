// Keyboard reads on POSIX.
#include "platform/keyboard.h"
