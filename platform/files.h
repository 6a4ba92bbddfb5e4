// Files: raw reading for the line reader, and the DOS file-name rules on a case-sensitive system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Opens a regular file for reading; -1 when it cannot be opened or is no regular file.
int file_open_read(const char* path);
// Up to size bytes; 0 at the end of the file, -1 on an error.
long file_read(int handle, char* buffer, size_t size);
bool file_seek(int handle, int64_t offset);
void file_close(int handle);

// Writing a file whole: a temporary file beside the target, renamed over it when complete.
// Creates the temporary file for target; -1 when it cannot be created.
int file_create_temp(const std::string& target, std::string& temp_name);
bool file_write(int handle, const char* data, size_t size);
// Closes a written file; false when its data could not all be stored.
bool file_finish(int handle);
// Puts temp in the place of target, in one step.
bool file_replace(const std::string& temp, const std::string& target);
void file_remove(const std::string& path);

// Finds a file as DOS would: the path exactly, else a name of the same directory that
// matches case-insensitively. False when neither exists.
bool find_case_variant(const std::string& path, std::string& found);

// The script file for a typed name that already carries its extension: the DOS rules, and
// for a base name longer than 8 characters also its first 8 characters.
bool find_script_file(const std::string& typed, std::string& found);

// True when path names a regular file (symbolic links followed).
bool is_regular_file(const std::string& path);

// Deletes every regular file of the current directory whose name ends in ext, letter case
// ignored; what cannot be deleted stays, without a word.
void delete_files_with_extension(const char* ext);
