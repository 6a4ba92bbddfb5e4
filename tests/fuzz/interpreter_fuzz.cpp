// Fuzz target: the whole interpreter, in this process, on any bytes as a script.
//
// The input is the script f.TVR of a scratch directory; what follows its first Ctrl-Z (where
// the script's text ends) is standard input, up to the next one. The bits of the first byte
// choose: 1 standard input a pipe (else a regular file), 2 "/keep", 4 standard output
// /dev/full (else /dev/null), 8 the name typed as "F" (found by letter case ignored), 64 the
// checker instead of a run, 128 a trace on standard error; "0" to "7" set only the first
// three. No program can start: exec is refused to this process and its children. A run is
// bounded in turns, so an endless goto loop ends. After each run: the status is 0 or 1 (0 to
// 2 for the checker), no descriptor is left open, and the directory holds nothing but the
// script and value files (only the script after the checker).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "diag/check_report.h"
#include "diag/trace.h"
#include "driver/interpreter.h"
#include "tests/fuzz/directory_names.h"
#include "tests/fuzz/fuzz_check.h"

// Where the sanitizers report, when they are linked in: the real standard error, which a run
// does not write to.
extern "C" __attribute__((weak)) void __sanitizer_set_report_fd(void* fd);
// The sanitizers' symbolizer, when they are linked in: a program of its own, started at the
// first symbolization and then kept.
extern "C" __attribute__((weak)) void __sanitizer_symbolize_pc(void* pc, const char* format,
                                                               char* out, size_t size);

namespace {

constexpr int64_t turn_bound = 2000;
constexpr size_t input_limit = 60000;  // fits a pipe, so writing it never blocks

#if defined(__x86_64__)
constexpr uint32_t own_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t own_arch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture known for this machine"
#endif

// Refuses execve and execveat with EACCES, so a "#" line can name any file and still start
// nothing; a process of another architecture is killed rather than let through.
void refuse_exec() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, own_arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    fuzz_check(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                   prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0,
               "cannot refuse exec: no run may start a program");
}

// Starts the symbolizer while exec is still allowed: started later (to name a new function
// libFuzzer found, or the frames of a report), it could not run, and the sanitizer's next write
// to it would end the process by SIGPIPE, before any report or failing input is written.
void start_symbolizer() {
    if (__sanitizer_symbolize_pc == nullptr) return;
    char where[256];
    __sanitizer_symbolize_pc(__builtin_return_address(0), "%F", where, sizeof where);
}

// Leaves the controlling terminal, so that screen clears go nowhere.
void leave_terminal() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    ::ioctl(fd, TIOCNOTTY);
    ::close(fd);
}

bool is_value_file(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".var" || ext == ".ret";
}

// The scratch directory and the descriptors the runs take their place on.
struct Harness {
    std::string dir;
    int home = -1;  // the directory to come back to
    int saved_in = -1;
    int saved_out = -1;
    int saved_err = -1;
    Interpreter* interpreter = new Interpreter;  // kept for every run, as the point is
    Tracer tracer;  // given to the runs that trace, as the command line gives it

    Harness() {
        start_symbolizer();
        refuse_exec();
        leave_terminal();
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
              "/talvero-interpreter-fuzz-XXXXXX";
        fuzz_check(::mkdtemp(dir.data()) != nullptr, "cannot make the scratch directory");
        home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        saved_in = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
        saved_out = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
        saved_err = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        fuzz_check(home >= 0 && saved_in >= 0 && saved_out >= 0 && saved_err >= 0,
                   "cannot keep descriptors");
        if (__sanitizer_set_report_fd != nullptr) {
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(saved_err)));
        }
    }
    ~Harness() {
        empty_directory();
        ::rmdir(dir.c_str());
    }

    void empty_directory() {
        for (const std::string& name : directory_names(dir.c_str())) {
            ::unlink((dir + "/" + name).c_str());
        }
    }
};

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        fuzz_check(n > 0, "cannot write a scratch file");
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Standard input holding text: a pipe, or a regular file that has no name.
void put_input(const char* text, size_t size, bool pipe_input) {
    int fd = -1;
    if (pipe_input) {
        int ends[2];
        fuzz_check(::pipe(ends) == 0, "cannot make a pipe");
        write_all(ends[1], text, size);
        ::close(ends[1]);
        fd = ends[0];
    } else {
        fd = ::memfd_create("talvero-input", 0);
        fuzz_check(fd >= 0, "cannot make an input file");
        write_all(fd, text, size);
        ::lseek(fd, 0, SEEK_SET);
    }
    ::dup2(fd, 0);
    ::close(fd);
}

// Standard output on /dev/full or /dev/null, standard error (an output error's message) on
// /dev/null.
void put_output(bool full) {
    int out = ::open(full ? "/dev/full" : "/dev/null", O_WRONLY);
    int err = ::open("/dev/null", O_WRONLY);
    fuzz_check(out >= 0 && err >= 0, "cannot open the output devices");
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
}

// Every descriptor open now was open before the run; those that were not are named.
void check_descriptors(const std::set<std::string>& before) {
    const std::set<std::string> now = directory_names("/proc/self/fd");
    for (const std::string& fd : now) {
        if (before.count(fd) != 0) continue;
        char target[256] = {};
        [[maybe_unused]] ssize_t n =
            ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        std::fprintf(stderr, "left open by the run: %s -> %s\n", fd.c_str(), target);
    }
    fuzz_check(now == before, "the run left a descriptor open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    const char* bytes = reinterpret_cast<const char*>(data);
    const uint8_t choice = size > 0 ? data[0] : 0;
    const char* end_of_text = static_cast<const char*>(std::memchr(bytes, '\x1a', size));
    const char* input = end_of_text != nullptr ? end_of_text + 1 : bytes + size;
    const size_t input_size = std::min<size_t>(input_limit, bytes + size - input);

    fuzz_check(::chdir(harness.dir.c_str()) == 0, "cannot enter the scratch directory");
    int script = ::open("f.TVR", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    fuzz_check(script >= 0, "cannot write the script");
    write_all(script, bytes, size);
    ::close(script);
    put_input(input, input_size, (choice & 1) != 0);
    put_output((choice & 4) != 0);
    const std::set<std::string> open_before = directory_names("/proc/self/fd");

    RunOptions options;
    options.script_arg = std::string((choice & 8) != 0 ? "F" : "f");
    options.keep_files = (choice & 2) != 0;
    options.trace = (choice & 128) != 0;
    options.turn_limit = turn_bound;
    const bool check = (choice & 64) != 0;
    const int status =
        check ? check_script(options)
              : harness.interpreter->run(options, options.trace ? &harness.tracer : nullptr);
    ::dup2(harness.saved_err, 2);

    fuzz_check(status == 0 || status == 1 || (check && status == 2),
               "the run ended with a status it never gives");
    check_descriptors(open_before);
    for (const std::string& name : directory_names(".")) {
        fuzz_check(name == "f.TVR" || (!check && is_value_file(name)),
                   "the run left a file it should not");
    }
    ::dup2(harness.saved_in, 0);
    ::dup2(harness.saved_out, 1);
    fuzz_check(::fchdir(harness.home) == 0, "cannot go back to the starting directory");
    harness.empty_directory();
    return 0;
}
