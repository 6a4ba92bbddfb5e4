// The command line's arguments, in the form the rest of the interpreter reads.
#pragma once

// The arguments as the system hands them over, argv itself where they already are bytes of the
// user's character set; where the system keeps them as UTF-16, they are given in UTF-8, for
// the life of the process.
char** command_line_arguments(int argc, char** argv);
