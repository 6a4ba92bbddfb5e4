// The running program's own file in the browser: there is none, and nothing is installed beside it.
#include "platform/executable.h"

std::string file_beside_executable(const std::string&) { return {}; }
std::string program_beside_executable(const std::string&) { return {}; }
