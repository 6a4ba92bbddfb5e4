// Process start: run a program file with an argument list and wait for it.
#pragma once

// The first step of the process, before anything is opened: each of standard input, output
// and error that is closed is filled, so no file the run opens can take its place: with
// /dev/null, or where that cannot be opened with the read end of a pipe whose write end is
// closed (a read gives the end of the input, a write fails with EBADF). Some memory is set
// aside, given back when an allocation fails so that std::bad_alloc can reach main and be
// reported. A write past the file-size limit fails instead of ending the process (SIGXFSZ
// ignored), and a value file being written is removed when SIGINT, SIGTERM or SIGHUP ends
// it. Anything but ready: the process must not run.
enum class StartUp { ready, no_descriptors, no_memory };
StartUp process_start_up();

// How a started program ended.
struct ProcessEnd {
    bool started = false;
    int status = 0;  // its exit status, or 128 + the signal that ended it
    int signal = 0;  // the signal that ended it; 0 when it exited
};

// Starts the program file at path, never through a shell and never along the program search
// path: the path exactly as given, relative to the current directory unless it holds a
// directory part, else with each of its components matched with letter case ignored. argv
// is the program's argument vector, its name first, ended by a null pointer. The program
// inherits standard input, output and error, the environment and the current directory;
// standard output is flushed before it starts. Waits for it to end. Not started when there
// is no such file, it is not executable, or it is not a format the system can run.
ProcessEnd process_run(const char* path, const char* const* argv);

// The shell's name of a signal, such as "SIGKILL"; "SIGRTMIN+2" for the real-time ones.
const char* process_signal_name(int signal, char (&buffer)[32]);
