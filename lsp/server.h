// The language server: talvero --lsp, for editors, over standard input and output.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

// Serves until the client says exit or the input ends; checks and indexes the open
// documents, never runs them. code_page (may be empty) is the scripts' code page.
// Status 0 after shutdown and exit, 1 otherwise. Messages of the wrong shape get the
// protocol's errors (a notification a line on standard error) and the server serves on; a
// failed write to standard output ends it, said on standard error.
// reference (may be empty) is the language reference whose sections hover shows.
int serve_language_server(const std::string& code_page, const std::string& reference = {});
// The same as the entry given, over the streams given, with log taking what standard error
// would.
int serve_language_server(Platform& entry, std::FILE* in, std::FILE* out, std::FILE* log,
                          const std::string& code_page, const std::string& reference = {});
