// Programs in the browser: helpers written in JavaScript that the page registers by name.
#include <emscripten.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/folder.h"
#include "platform/process.h"

// Whether the page has a helper for the path, its letter case ignored.
EM_JS(int, page_has_helper, (const char* path),
      { return Module.talveroHost.hasHelper(path) ? 1 : 0; });

// Runs the helper with the argument vector (its path first, ended by a null pointer) and
// waits for it: its exit status, -1 when there is none, -2 when it ended by an error.
// The files it wrote are in the folder when this returns.
EM_ASYNC_JS(int, page_run_helper, (const char* path, const char* const* argv),
            { return await Module.talveroHost.runHelper(path, argv); });

StartUp process_start_up() {
    file_start_up();
    return StartUp::ready;
}

// The page's helpers work in its folder, whichever folder the run takes its files in.
bool process_find(const Folder&, const char* path, std::string& program, bool* unknown) {
    if (unknown != nullptr) *unknown = false;
    if (page_has_helper(path) == 0) return false;
    program = path;
    return true;
}

ProcessEnd process_run(const Folder&, const char* path, const char* const* argv) {
    ProcessEnd end;
    if (page_has_helper(path) == 0) return end;
    const int status = page_run_helper(path, argv);
    if (status == -1) return end;
    end.started = true;
    if (status == -2) {
        end.abnormal = true;
        end.status = 1;
        return end;
    }
    end.status = status;
    return end;
}

// The page has no programs of its own beside the module.
int process_hand_over(const char*, char* const*) { return -1; }

const char* process_abnormal_end(const ProcessEnd&, char (&buffer)[64]) {
    std::snprintf(buffer, sizeof buffer, "ended by an error");
    return buffer;
}
