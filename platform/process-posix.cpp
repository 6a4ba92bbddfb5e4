// Process start on POSIX.
#include "platform/process.h"
