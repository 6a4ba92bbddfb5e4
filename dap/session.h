// The debug adapter: talvero --dap, a script run under the Debug Adapter Protocol.
#pragma once

#include <string>

// Serves one debugging session on standard input and output until the client disconnects or
// its input ends; code_page (may be empty) is the scripts' code page unless launch names one.
// Status 0 after a disconnect, 1 when the input ended first or the streams cannot be had.
int serve_debug_adapter(const std::string& code_page);
