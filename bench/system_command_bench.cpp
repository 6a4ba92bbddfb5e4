// Whole-process cost of system command lines: a script of N "#true" lines against a bare
// posix_spawn + waitpid loop of the same program.
//
// Usage: system_command_bench TALVERO [N]   (default 2000)
// Prints the best of five interleaved rounds of each, the cost per program start and the ratio. The
// run of a script without system command lines is taken off, so start-up is not counted.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

extern char** environ;

namespace {

constexpr int rounds = 5;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs argv[0] with standard output on /dev/null and waits; false when it failed.
bool run_quiet(const char* path, char* const* argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int error = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool write_script(const char* name, long lines) {
    std::FILE* f = std::fopen(name, "w");
    if (f == nullptr) return false;
    std::fputs("beginprogram\n", f);
    for (long i = 0; i < lines; ++i) std::fputs("#true\n0\n", f);
    std::fputs("endprogram\n", f);
    return std::fclose(f) == 0;
}

// One run of talvero on the script NAME.TVR; -1 when it failed.
double time_script(const std::string& talvero, const char* name) {
    std::string a0 = talvero, a1 = name;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    auto start = std::chrono::steady_clock::now();
    if (!run_quiet(talvero.c_str(), argv)) return -1;
    return seconds_since(start);
}

// One bare loop of n starts of "#true"; -1 when one failed.
double time_bare(long n) {
    std::string a0 = "#true";
    char* argv[] = {a0.data(), nullptr};
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, "#true", nullptr, nullptr, argv, environ) != 0) return -1;
        while (waitpid(pid, &status, 0) != pid) {
        }
    }
    return seconds_since(start);
}

void keep_best(double t, double& best) {
    if (t < 0 || best < 0) {
        best = -1;
    } else if (t < best) {
        best = t;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: system_command_bench TALVERO [N]\n", stderr);
        return 2;
    }
    char* real = realpath(argv[1], nullptr);
    if (real == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::string talvero = real;
    free(real);
    long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000;
    if (n < 1) n = 1;

    char dir[] = "/tmp/talvero-bench-XXXXXX";
    const char* true_path = access("/bin/true", X_OK) == 0 ? "/bin/true" : "/usr/bin/true";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0 || symlink(true_path, "#true") != 0 ||
        !write_script("many.TVR", n) || !write_script("none.TVR", 0)) {
        std::perror("setting up the bench directory");
        return 1;
    }

    // Interleaved rounds, so a change in the machine's load falls on both sides alike.
    double script = 1e9, empty = 1e9, bare = 1e9;
    for (int round = 0; round < rounds; ++round) {
        keep_best(time_script(talvero, "many"), script);
        keep_best(time_script(talvero, "none"), empty);
        keep_best(time_bare(n), bare);
    }

    unlink("many.TVR");
    unlink("none.TVR");
    unlink("#true");
    if (chdir("/") == 0) rmdir(dir);
    if (script < 0 || empty < 0 || bare < 0) {
        std::fputs("a run failed\n", stderr);
        return 1;
    }
    double per_line = (script - empty) / static_cast<double>(n);
    double per_spawn = bare / static_cast<double>(n);
    std::printf("%ld system command lines: %.3f s (start-up %.3f s), %.1f us a line\n", n, script,
                empty, per_line * 1e6);
    std::printf("%ld bare posix_spawn + waitpid: %.3f s, %.1f us a start\n", n, bare,
                per_spawn * 1e6);
    std::printf("ratio script / bare: %.3f\n", per_line / per_spawn);
    return 0;
}
