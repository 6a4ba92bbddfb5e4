// fatal_exit: the one way a malformed script, a missing file or a failed start ends a run.
#include "core/fatal.h"

#include "platform/output.h"

Next fatal_exit(std::string_view message) {
    output_write(message);
    output_flush();
    return Next::abort;
}

Next fatal_exit(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) output_write(part);
    output_flush();
    return Next::abort;
}
