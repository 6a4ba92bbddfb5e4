// Platform: the state of one entry, made fresh by it and handed to every call that acts on it.
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <new>

Platform::Platform()
    : state_(make_platform_state(*this)),
      output_(std::make_unique<Output>(standard_output(*state_))),
      keyboard_(&standard_keyboard(*state_)) {}

Platform::Platform(OutputSink& sink, KeyboardSource& keys)
    : state_(make_platform_state(*this)),
      output_(std::make_unique<Output>(sink)),
      keyboard_(&keys) {}

Platform::Platform(KeyboardSource& keys)
    : state_(make_platform_state(*this)),
      output_(std::make_unique<Output>(standard_output(*state_))),
      keyboard_(&keys) {}

Platform::~Platform() {
    try {
        output_->flush();
    } catch (const std::bad_alloc&) {
        // Out of memory for the code page's conversion while the run ends by that failure:
        // the text left in the buffer is lost, and the run reports why.
    }
    destroy_platform_state(state_);
}

int Platform::finish(int status) {
    output_->flush();
    const int error = output_->error();
    if (error == 0) return status;
    std::fprintf(stderr, "talvero: error writing standard output: %s\n", std::strerror(error));
    return 1;
}
