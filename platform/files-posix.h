// What the POSIX bodies of files.h share (files-posix.cpp and the files beside it), and
// nothing else.
#pragma once

#include <cstddef>
#include <string>

#include <sys/stat.h>

// False for network and user-space file systems of the folder: their notices tell only of
// this machine's changes, and closing a file there can report that its data did not all
// reach it (file_targets-posix.cpp).
bool local_file_system(const std::string& folder);

// The room for the path of a temporary file an interruption removes (pending_files-posix.cpp).
constexpr size_t temp_path_room = 4096;

// Takes the name for the signal handler and creates the file under it, locked: the lock is
// how another run tells a living writer. -1, with errno, when no file was made; EEXIST also
// when a run looking for leftovers took the new file in the moment before it was locked, and
// removes it. made tells which file was made (0 and 0 where the system did not say).
int create_locked(const std::string& name, unsigned mode, struct stat& made);
// The temporary file is no longer this writer's for the signal handler to remove.
void temp_released();
