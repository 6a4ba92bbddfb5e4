// The running program's own file, and what is installed beside it.
#pragma once

#include <string>

// The canonical path of the regular file at relative, taken from the directory that holds
// the running program's file; empty when there is none or the system cannot tell where the
// program is.
std::string file_beside_executable(const std::string& relative);
// The program file named name (talvero-server) beside the running program's file, with the
// system's program extension; empty when there is none.
std::string program_beside_executable(const std::string& name);
