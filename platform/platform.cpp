// Platform: the state of one entry, installed as the current one while it lives.
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/output.h"

PlatformState* current_platform = nullptr;  // the twins' headers declare it with the state

Platform::Platform() : outer_(current_platform) {
    if (outer_ != nullptr) output_flush();  // the outer entry's text stays before this one's
    state_ = make_platform_state();
    current_platform = state_;
}

Platform::~Platform() {
    try {
        output_flush();
    } catch (const std::bad_alloc&) {
        // Out of memory for the code page's conversion while the run ends by that failure:
        // the text left in the buffer is lost, and the run reports why.
    }
    current_platform = outer_;
    destroy_platform_state(state_);
}

int Platform::finish(int status) {
    output_flush();
    const int error = output_error();
    if (error == 0) return status;
    std::fprintf(stderr, "talvero: error writing standard output: %s\n", std::strerror(error));
    return 1;
}
