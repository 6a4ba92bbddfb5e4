// fatal_exit: the one way a malformed script, a missing file or a failed start ends a run.
#include "core/fatal.h"

#include <string>

#include "platform/output.h"

static FatalWatcher fatal_watcher = nullptr;
static void* fatal_watcher_context = nullptr;

void watch_fatal(FatalWatcher watcher, void* context) {
    fatal_watcher = watcher;
    fatal_watcher_context = context;
}

Next fatal_exit(std::string_view message) {
    output_write(message);
    output_flush();
    if (fatal_watcher != nullptr) fatal_watcher(message, fatal_watcher_context);
    return Next::abort;
}

Next fatal_exit(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) output_write(part);
    output_flush();
    if (fatal_watcher != nullptr) {
        std::string whole;
        for (std::string_view part : parts) whole += part;
        fatal_watcher(whole, fatal_watcher_context);
    }
    return Next::abort;
}
