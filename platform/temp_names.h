// The names of temporary files, on every system: ".NAME.N" beside NAME, N after the writer.
#pragma once

#include <string>

// How many names a writer tries before it gives up making a temporary file.
constexpr int temp_attempts = 100;

// The temporary name of a writer's attempt (from 0) at a file beside name: N is the writer's
// process id first, then others, should another writer (of another PID namespace, say) hold
// that name.
std::string temp_file_name(const std::string& name, long process, int attempt);

// The writer's number from a temporary file's name, with target set to the name it is
// written for; 0 when it is no such name.
long temp_file_writer(const std::string& name, std::string& target);
