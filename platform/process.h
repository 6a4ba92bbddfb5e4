// Process start: run a program file with an argument list and wait for it.
#pragma once

// Starts the program file at path, never through a shell and never along the program search
// path: the path exactly as given, relative to the current directory unless it holds a
// directory part, else a file of the same directory whose name matches it with letter case
// ignored. argv is the program's argument vector, its name first, ended by a null pointer.
// The program inherits standard input, output and error, the environment and the current
// directory; standard output is flushed before it starts. Waits for it to end.
// Returns its exit status (128 + the signal number when a signal ended it), or -1 when it
// cannot be started: no such file, not executable, or not a format the system can run.
int process_run(const char* path, const char* const* argv);
