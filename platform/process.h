// Process start: run a program file with an argument list and wait for it.
#pragma once

#include <string>

#include "platform/folder.h"

// The first step of the process, before anything is opened: each of standard input, output
// and error that is closed is filled, so no file the run opens can take its place: with the
// system's empty device (/dev/null, NUL), or on POSIX where that cannot be opened with the
// read end of a pipe whose write end is closed (a read gives the end of the input, a write
// fails with EBADF). Some memory is set
// aside, given back when an allocation fails so that std::bad_alloc can reach main and be
// reported. A write past a file-size limit fails instead of ending the process (SIGXFSZ
// ignored), and a value file being written is removed when an interruption (SIGINT, SIGTERM,
// SIGHUP; Ctrl-C in a console) ends it. Anything but ready: the process must not run.
enum class StartUp { ready, no_descriptors, no_memory };
StartUp process_start_up();

// How a started program ended.
struct ProcessEnd {
    bool started = false;
    int status = 0;         // its exit status; after an abnormal end, the shell's value for it
    bool abnormal = false;  // ended by a signal or an exception instead of exiting
    unsigned cause = 0;     // that signal's number or that exception's code
    int error = 0;          // not started: the system's reason (errno on POSIX), 0 when none
};

// The program file that process_run would start for path; false when there is none. With
// unknown given, it is set when the look-up could not be made (no descriptor or memory left).
bool process_find(const Folder& folder, const char* path, std::string& program,
                  bool* unknown = nullptr);

// Starts the program file at path, never through a shell and never along the program search
// path: the path exactly as given, taken in folder, else with each of its components matched
// with letter case ignored (on Windows: the path when it ends in one of the program extensions
// .COM, .EXE, .BAT and .CMD, then with each of them; the file found is started by the path its
// open handle has). argv is the program's argument vector, its name first, ended by a null
// pointer. The program inherits standard input, output and error and the environment, and
// runs in folder as its working directory; the caller flushes its output first. Waits for it
// to end. Not started when there is no such file, it is not executable, or it is not a format
// the system can run. A batch file, which Windows runs through its command interpreter, gets
// each parameter bare where that interpreter would take it as one plain word, else in double
// quotes, and is not started with a parameter it would not take as plain text even so;
// standard error says which character.
ProcessEnd process_run(const Folder& folder, const char* path, const char* const* argv);

// Hands the rest of the process to the program file at path with argv (its name first, ended
// by a null pointer), the standard streams and the environment as they are: on POSIX the
// process becomes that program; on Windows that program is started and waited for, and its
// exit status returned. -1 when it could not be started.
int process_hand_over(const char* path, char* const* argv);

// Why the program at path was not started by process_run, for a line on standard error after
// its name, computed once the start has failed: "not executable (chmod +x '#tool')". Empty
// when the start has said why already, or the system gives no reason worth a line. not_found
// is set when no program file is there at all.
std::string process_start_failure(const Folder& folder, const char* path, const ProcessEnd& end,
                                  bool& not_found);

// An abnormal end told after the program's name, as the system's shells tell it:
// "was killed by signal 9 (SIGKILL)", "ended abnormally (0xC0000005)".
const char* process_abnormal_end(const ProcessEnd& end, char (&buffer)[64]);
