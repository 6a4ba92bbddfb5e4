// Names the Windows file system would take for something other than a file of that name.
#pragma once

#include <string>

// True when a component of path is a device ("con", "nul", "com1" to "com9", "lpt1" to "lpt9",
// with any extension), holds ':' (a stream), or ends in a dot or a blank, which the system
// would drop. A drive letter in front is no such ':'. Every open refuses such a path.
bool file_name_refused(const std::string& path);
