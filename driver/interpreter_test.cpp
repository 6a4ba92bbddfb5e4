// Tests that runs in one process are independent: each run behaves as a fresh process would.
#include "driver/interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "diag/check_report.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Where a run's standard input comes from and where its output goes.
struct RunSetup {
    std::string input;           // the bytes of standard input
    bool input_is_file = false;  // a regular file, else a pipe
    const char* output = "out";  // a file of the run directory, or a path such as /dev/full
    mode_t umask = 022;
    bool check = false;  // the checker instead of a run
};

struct RunResult {
    int status = -1;
    std::string output;  // what the run wrote, after the start-up lines
};

// Runs scripts (or checks them) in one Interpreter, in a fresh directory, with descriptors 0 and 1
// replaced.
class RepeatedRunTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        old_umask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(old_umask_);
        TempDirTest::TearDown();
    }

    RunResult run(const std::string& script, const RunSetup& setup, bool keep = true) {
        put("t.TVR", script);
        std::remove("out");
        const int saved_in = ::dup(0);
        const int saved_out = ::dup(1);
        replace_input(setup);
        const int out = ::open(setup.output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::close(out);
        ::umask(setup.umask);
        RunOptions options;
        options.script_arg = "t";
        options.keep_files = keep;
        RunResult result;
        result.status = setup.check ? check_script(options) : interpreter_->run(options);
        ::dup2(saved_in, 0);
        ::dup2(saved_out, 1);
        ::close(saved_in);
        ::close(saved_out);
        std::string text = fs::exists("out") ? contents("out") : "";
        size_t start = text.find("...\n\n\n");
        result.output = start == std::string::npos ? text : text.substr(start + 6);
        return result;
    }

    static void replace_input(const RunSetup& setup) {
        if (setup.input_is_file) {
            put("in", setup.input);
            int fd = ::open("in", O_RDONLY);
            ::dup2(fd, 0);
            ::close(fd);
            return;
        }
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], setup.input.data(), setup.input.size()),
                  static_cast<ssize_t>(setup.input.size()));
        ::close(ends[1]);
        ::dup2(ends[0], 0);
        ::close(ends[0]);
    }

    std::unique_ptr<Interpreter> interpreter_ = std::make_unique<Interpreter>();
    mode_t old_umask_ = 022;
};

constexpr char userinput_script[] =
    "beginprogram\nuserinput\ntyped\nviewvariable\ntyped\nendprogram\n";

// A program that stores the rest of standard input as a return file.
constexpr char rest_script[] = "beginprogram\nuserinput\ntyped\n#rest\n0\nendprogram\n";

struct RepeatedRunCase {
    const char* name;
    const char* script;
    RunSetup first;
    RunSetup second;
    RunResult expected;  // of the second run
};

TEST_F(RepeatedRunTest, SecondRunBehavesAsAFreshProcess) {
    const RepeatedRunCase cases[] = {
        {"the end of an empty input is not remembered",
         userinput_script,
         {""},
         {"second\n"},
         {0, "second\n"}},
        {"an output error is not remembered",
         userinput_script,
         {"first\n", false, "/dev/full"},
         {"second\n"},
         {0, "second\n"}},
        {"a check after a run whose output failed",
         userinput_script,
         {"first\n", false, "/dev/full"},
         {"", false, "out", 022, true},
         {0, "0 errors, 0 warnings\n"}},
        {"a run after a check whose output failed",
         userinput_script,
         {"", false, "/dev/full", 022, true},
         {"second\n"},
         {0, "second\n"}},
        {"a file as input is not taken for the next run's pipe",
         rest_script,
         {"one\nmore\n", true},
         {"two\nfor the program\n"},
         {0, ""}},
    };
    for (const RepeatedRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        put("#rest", "#!/bin/sh\ncat > rest.ret\n");
        ::chmod("#rest", 0755);
        run(c.script, c.first);
        RunResult second = run(c.script, c.second);
        EXPECT_EQ(second.status, c.expected.status);
        EXPECT_EQ(second.output, c.expected.output);
    }
    // The pipe case: the program got exactly what the line read left.
    EXPECT_EQ(contents("rest.ret"), "for the program\n");
}

// The mode of a file of the run directory.
static mode_t mode_of(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(RepeatedRunTest, EachRunReadsTheUmaskAgain) {
    // Written twice: the rewrite is what reads the umask.
    const char first[] =
        "beginprogram\nvariable\nkept\nx\nendvariable\nvariable\nkept\nx\nendvariable\n"
        "endprogram\n";
    run(first, {"", false, "out", 022});
    EXPECT_EQ(mode_of("kept.var"), 0644u);
    // A rewritten value keeps its mode whatever the umask; a new one takes the umask's.
    const char second[] =
        "beginprogram\nvariable\nkept\ny\nendvariable\nvariable\nnew\nz\nendvariable\n"
        "endprogram\n";
    run(second, {"", false, "out", 077});
    EXPECT_EQ(mode_of("kept.var"), 0644u);
    EXPECT_EQ(mode_of("new.var"), 0600u);
}

// The descriptors open in this process.
static int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(RepeatedRunTest, EveryRunClosesTheScript) {
    const char* const scripts[] = {
        "beginprogram\nendprogram\n",      // a normal end
        "beginprogram\ndisplay\ntext\n",   // the end of the script before endprogram
        "beginprogram\ngoto\nmissing:\n",  // an error of a command
        "no beginprogram line\n",          // an error of the start-up
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const int before = open_descriptors();
        run(script, {});
        EXPECT_EQ(open_descriptors(), before);
    }
}

}  // namespace
