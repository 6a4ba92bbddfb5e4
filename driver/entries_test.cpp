// Tests of entries in one process: each its own output, keyboard and folder, as processes have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "diag/check_report.h"
#include "driver/interpreter.h"
#include "platform/memory_io.h"
#include "platform/platform.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What an entry leaves: its status, its standard output (or sink) and standard error, and the
// names of the files in its folder.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::set<std::string> files;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    os << "status " << o.status << ", out \"" << o.out << "\", err \"" << o.err << "\", files";
    for (const std::string& f : o.files) os << " " << f;
    return os;
}

std::set<std::string> files_of(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// Descriptor fd put on path (opened with flags) for the life of the object, then given back.
class Redirect {
  public:
    Redirect(int fd, const char* path, int flags) : fd_(fd), saved_(::dup(fd)) {
        const int to = ::open(path, flags, 0644);
        ::dup2(to, fd);
        ::close(to);
    }
    ~Redirect() {
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

  private:
    int fd_;
    int saved_;
};

constexpr int write_new = O_WRONLY | O_CREAT | O_TRUNC;

// The built talvero with args in folder, standard input from input_path, output to out_path.
Outcome run_process(const std::string& folder, const std::vector<std::string>& args,
                    const char* input_path, const char* out_path) {
    const std::string err_path = folder + "/../err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        Redirect in(0, input_path, O_RDONLY);
        Redirect out(1, out_path, write_new);
        Redirect err(2, err_path.c_str(), write_new);
        std::vector<char*> argv{const_cast<char*>(TALVERO_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TALVERO_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::string(out_path) != "/dev/full") o.out = file_contents(out_path);
    o.err = file_contents(err_path);
    return o;
}

constexpr char first_script[] =
    "beginprogram\ndisplay\nfirst\nenddisplay\nvariable\nv\nkept\nendvariable\nendprogram\n";
constexpr char second_script[] =
    "beginprogram\ndisplay\nsecond\nenddisplay\nuserinput\nname\nviewvariable\nname\n"
    "newscreen\nendprogram\n";

// Two folders with the same scripts: one for the entries of this process, one for processes.
class OneProcessTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const std::string& f : {here(), apart()}) {
            fs::create_directory(f);
            write_file(f + "/first.TVR", first_script);
            write_file(f + "/second.TVR", second_script);
        }
        write_file(dir_.path() + "/typed", "Ada\n");
    }
    std::string here() const { return dir_.path() + "/here"; }
    std::string apart() const { return dir_.path() + "/apart"; }
    std::string typed() const { return dir_.path() + "/typed"; }
    std::string out() const { return dir_.path() + "/out"; }

    TempDir dir_;
};

TEST_F(OneProcessTest, FailedRunCheckAndRunIntoMemoryGiveWhatThreeProcessesGive) {
    std::vector<Outcome> apart_outcomes;
    const std::string cwd = fs::current_path();
    apart_outcomes.push_back(run_process(apart(), {"first"}, "/dev/null", "/dev/full"));
    apart_outcomes.back().files = files_of(apart());
    apart_outcomes.push_back(
        run_process(apart(), {"--check", "first"}, "/dev/null", out().c_str()));
    apart_outcomes.back().files = files_of(apart());
    apart_outcomes.push_back(run_process(apart(), {"second"}, typed().c_str(), out().c_str()));
    apart_outcomes.back().files = files_of(apart());

    // The same three in this process, none of which changes its current directory.
    std::vector<Outcome> here_outcomes;
    const std::string err = dir_.path() + "/err";
    {
        Outcome o;
        {
            Redirect full(1, "/dev/full", O_WRONLY);
            Redirect to(2, err.c_str(), write_new);
            RunOptions options;
            options.script_arg = "first";
            options.folder = here();
            Interpreter interpreter;
            o.status = interpreter.run(options);
        }
        o.err = file_contents(err);
        o.files = files_of(here());
        here_outcomes.push_back(o);
    }
    {
        Outcome o;
        {
            Redirect to(1, out().c_str(), write_new);
            Redirect errors(2, err.c_str(), write_new);
            // The checker takes its scripts as named: the folder's path is in the name.
            RunOptions options;
            options.check = true;
            options.script_arg = here() + "/first";
            o.status = check_script(options);
        }
        o.out = file_contents(out());
        // The report names the script by the path given.
        const std::string prefix = here() + "/";
        for (size_t at; (at = o.out.find(prefix)) != std::string::npos;)
            o.out.erase(at, prefix.size());
        o.err = file_contents(err);
        o.files = files_of(here());
        here_outcomes.push_back(o);
    }
    {
        MemorySink sink;
        MemoryKeyboard keys("Ada\n");
        Outcome o;
        {
            Redirect errors(2, err.c_str(), write_new);
            Platform entry(sink, keys);
            RunOptions options;
            options.script_arg = "second";
            options.folder = here();
            Interpreter interpreter;
            o.status = interpreter.run(entry, options);
        }
        o.out = sink.text;
        o.err = file_contents(err);
        o.files = files_of(here());
        here_outcomes.push_back(o);
        // The start of the run and newscreen clear the screen: events for the sink.
        ASSERT_EQ(sink.clears.size(), 2u);
        EXPECT_EQ(sink.clears[0], 0u);
        EXPECT_EQ(sink.text.substr(sink.clears[1]), "");
    }
    EXPECT_EQ(fs::current_path(), cwd);
    ASSERT_EQ(here_outcomes.size(), apart_outcomes.size());
    for (size_t i = 0; i < here_outcomes.size(); ++i) {
        EXPECT_EQ(here_outcomes[i], apart_outcomes[i]) << "entry " << i;
    }
    EXPECT_EQ(here_outcomes[0].status, 1);
    EXPECT_NE(here_outcomes[0].err.find("error writing standard output"), std::string::npos);
    EXPECT_NE(here_outcomes[2].out.find("second\nAda\n"), std::string::npos);
}

// A keyboard that, while the run waits for a line, has another entry (a debugger's protocol)
// write to its own output, as a front end that serves a client while the script runs does.
class TalkingKeyboard final : public KeyboardSource {
  public:
    TalkingKeyboard(Platform& other, std::string typed) : other_(other), keys_(std::move(typed)) {}
    int next() override {
        other_.output().write("waiting\n");
        other_.output().flush();
        return keys_.next();
    }

  private:
    Platform& other_;
    MemoryKeyboard keys_;
};

TEST(TwoEntries, EachKeepsItsOwnOutputKeyboardAndFailure) {
    TempDir dir;
    write_file(dir.path() + "/t.TVR",
               "beginprogram\nuserinput\nname\nviewvariable\nname\nendprogram\n");
    MemorySink protocol_sink;
    MemoryKeyboard no_keys;
    Platform protocol(protocol_sink, no_keys);
    protocol.output().write("before\n");  // pending while the run starts and ends

    MemorySink run_sink;
    TalkingKeyboard keys(protocol, "Ada\n");
    Platform run_entry(run_sink, keys);
    RunOptions options;
    options.script_arg = "t";
    options.folder = dir.path();
    options.no_clear = true;
    options.codepage = "cp437";  // the run's conversion; the protocol's output has none
    Interpreter interpreter;
    EXPECT_EQ(interpreter.run(run_entry, options), 0);

    EXPECT_NE(run_sink.text.find("Ada\n"), std::string::npos);
    EXPECT_EQ(run_sink.text.find("waiting"), std::string::npos);
    // The run read 4 bytes: one look at the protocol's output for each, in order after the
    // text it held before.
    EXPECT_EQ(protocol_sink.text, "before\nwaiting\nwaiting\nwaiting\nwaiting\n");

    // A failure of one entry's output is its own.
    protocol_sink.fail_with = ENOSPC;
    protocol.output().write("lost\n");
    EXPECT_EQ(run_entry.finish(0), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(protocol.finish(0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "talvero: error writing standard output: No space left on device\n");
}

TEST(Folder, RunTakesFilesAndStartsProgramsInItsFolder) {
    TempDir dir;
    const std::string folder = dir.path() + "/work";
    fs::create_directory(folder);
    write_file(folder + "/t.TVR",
               "beginprogram\nvariable\nv\nkept\nendvariable\n#where\n0\nshowreturns\nwhere\n"
               "endprogram\n");
    write_file(folder + "/#where", "#!/bin/sh\npwd > where.ret\n");
    ::chmod((folder + "/#where").c_str(), 0755);
    const std::string cwd = fs::current_path();

    MemorySink sink;
    MemoryKeyboard keys;
    Platform entry(sink, keys);
    RunOptions options;
    options.script_arg = "t";
    options.folder = folder;
    options.keep_files = true;
    Interpreter interpreter;
    EXPECT_EQ(interpreter.run(entry, options), 0) << sink.text;

    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_EQ(file_contents(folder + "/v.var"), "kept\r\n");
    EXPECT_EQ(file_contents(folder + "/where.ret"), fs::canonical(folder).string() + "\n");
    EXPECT_NE(sink.text.find(fs::canonical(folder).string()), std::string::npos);
    EXPECT_FALSE(fs::exists(cwd + "/v.var"));
}

// A script held in memory (an editor's buffer) runs as the file of the same bytes runs, its
// values in the run's folder.
TEST(MemoryScript, RunsAsItsFileRuns) {
    TempDir dir;
    const std::string script =
        "beginprogram\ndo\n2\ndisplay\nline\nenddisplay\ndoend\ngoto\nend:\ndisplay\nskipped\n"
        "enddisplay\nend:\nvariable\nv\nkept\nendvariable\nviewvariable\nv\nendprogram\n";
    write_file(dir.path() + "/t.TVR", script);
    RunOptions options;
    options.script_arg = "t";
    options.folder = dir.path();
    options.no_clear = true;
    options.keep_files = true;
    MemoryKeyboard keys;

    MemorySink from_file;
    {
        Platform entry(from_file, keys);
        Interpreter interpreter;
        EXPECT_EQ(interpreter.run(entry, options), 0);
    }
    fs::remove(dir.path() + "/t.TVR");
    fs::remove(dir.path() + "/v.var");
    MemorySink from_memory;
    options.script_in_memory = true;
    options.script_text = script;
    {
        Platform entry(from_memory, keys);
        Interpreter interpreter;
        EXPECT_EQ(interpreter.run(entry, options), 0);
    }
    EXPECT_EQ(from_memory.text, from_file.text);
    EXPECT_NE(from_memory.text.find("Interpreting t.TVR"), std::string::npos);
    EXPECT_NE(from_memory.text.find("line\nline\nkept\n"), std::string::npos);
    EXPECT_EQ(file_contents(dir.path() + "/v.var"), "kept\r\n");
}

}  // namespace
