// Platform on POSIX: the state of one entry, installed as the current one while it lives.
#include "platform/platform-posix.h"

#include <cstdio>
#include <cstring>

#include "platform/output.h"

PlatformState* current_platform = nullptr;

Platform::Platform() : outer_(current_platform) {
    if (outer_ != nullptr) output_flush();  // the outer entry's text stays before this one's
    state_ = new PlatformState;
    current_platform = state_;
}

Platform::~Platform() {
    output_flush();
    current_platform = outer_;
    delete state_;
}

int Platform::finish(int status) {
    output_flush();
    const int error = output_error();
    if (error == 0) return status;
    std::fprintf(stderr, "talvero: error writing standard output: %s\n", std::strerror(error));
    return 1;
}
