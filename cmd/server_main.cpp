// talvero-server: the servers of talvero --lsp and --dap, a binary of their own so that a
// script run loads none of their code; talvero hands its process to this one beside it.
#include <cstdio>
#include <cstdlib>

#include "cmd/entry.h"
#include "cmd/options.h"
#include "dap/session.h"
#include "lsp/server.h"
#include "platform/client_terminal.h"

// The command line is talvero's own, handed over whole.
static int serve(int argc, char** argv) {
    CommandLine cl = parse_command_line(argc, argv, std::getenv("TALVERO_CODEPAGE"));
    if (cl.action == Action::run && cl.options.lsp) {
        return serve_language_server(cl.options.codepage, cl.options.reference);
    }
    if (cl.action == Action::run && cl.options.dap) {
        // Started by a debug adapter in its client's terminal: the terminal is handed over.
        if (const char* adapter = std::getenv(client_terminal_variable)) {
            return hand_terminal_to_adapter(adapter);
        }
        return serve_debug_adapter(cl.options.codepage);
    }
    std::fputs("talvero-server: serves talvero --lsp and --dap; run those instead\n", stderr);
    return 2;
}

int main(int argc, char** argv) { return enter(argc, argv, serve); }
