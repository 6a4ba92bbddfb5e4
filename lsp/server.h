// The language server: talvero --lsp, for editors, over standard input and output.
#pragma once

#include <string>

// Serves until the client says exit or the input ends; checks and indexes the open
// documents, never runs them. code_page (may be empty) is the scripts' code page.
// Status 0 after shutdown and exit, 1 otherwise.
int serve_language_server(const std::string& code_page);
