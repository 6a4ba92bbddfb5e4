// The command line on POSIX: the bytes the shell passed, as they are.
#include "platform/arguments.h"

char** command_line_arguments(int, char** argv) { return argv; }
