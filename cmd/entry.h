// The start of every talvero binary: the process's first step, then its work.
#pragma once

// Fills closed standard descriptors and sets memory aside (process_start_up), refuses to run
// where that fails, then returns body's status for the command line in the form the
// interpreter reads; an allocation that fails on the way ends the process with its message.
int enter(int argc, char** argv, int (*body)(int argc, char** argv));
