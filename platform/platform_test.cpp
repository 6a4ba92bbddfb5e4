// Tests of Platform objects made one inside another: each its own output and error, in order.
#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Standard output put on path for the life of the object, then given back.
class OutputOn {
  public:
    explicit OutputOn(const char* path) : saved_(::dup(1)) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::close(fd);
    }
    ~OutputOn() {
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    OutputOn(const OutputOn&) = delete;
    OutputOn& operator=(const OutputOn&) = delete;

  private:
    int saved_;
};

std::string contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Platform, InnerOneComesBetweenAndLeavesTheOuterAsItWas) {
    char path[] = "/tmp/talvero-platform-XXXXXX";
    ::close(::mkstemp(path));
    int outer_status = -1, inner_status = -1;
    {
        OutputOn file(path);
        Platform outer;
        outer.output().write("outer ");  // pending when the inner one is made
        {
            Platform inner;
            OutputOn full("/dev/full");
            inner.output().write("lost");
            inner_status = inner.finish(0);
        }
        outer.output().write("again\n");
        outer_status = outer.finish(0);
    }
    EXPECT_EQ(inner_status, 1);
    EXPECT_EQ(outer_status, 0);
    EXPECT_EQ(contents(path), "outer again\n");
    std::remove(path);
}

}  // namespace
