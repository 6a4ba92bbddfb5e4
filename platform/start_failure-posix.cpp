// Why a program did not start on POSIX: the errno of its exec, read with what the file is.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace {

// The path quoted for a shell, so the hint can be pasted as it stands.
std::string shell_quoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The program its "#!" line names, when the file has one.
std::string interpreter_of(const std::string& program) {
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // The first line, read by the system's own calls: the C++ streams would bring their
    // locales into every run's binary.
    std::string line;
    char block[256];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const void* lf = std::memchr(block, '\n', static_cast<size_t>(n));
        line.append(block, lf != nullptr ? static_cast<const char*>(lf) - block : n);
        if (lf != nullptr || (line.size() >= 2 && line.compare(0, 2, "#!") != 0)) break;
    }
    ::close(fd);
    if (line.compare(0, 2, "#!") != 0) return {};
    const size_t start = line.find_first_not_of(" \t", 2);
    if (start == std::string::npos) return "#!";
    return line.substr(start, line.find_first_of(" \t\r", start) - start);
}

// A program of the same name for another system, which is no program here.
std::string windows_twin(const Folder& folder, const char* path) {
    for (const char* extension : {".bat", ".cmd", ".exe", ".com"}) {
        std::string found;
        if (find_case_path(folder, std::string(path) + extension, found)) return found;
    }
    return {};
}

}  // namespace

std::string process_start_failure(const Folder& folder, const char* path, const ProcessEnd& end,
                                  bool& not_found) {
    std::string program;
    not_found = !process_find(folder, path, program);
    if (not_found) {
        std::string reason = std::strchr(path, '/') != nullptr ? "not found"
                                                               : "not found in the current directory";
        if (std::string twin = windows_twin(folder, path); !twin.empty()) {
            reason += " (there is " + twin + ", which is for Windows)";
        }
        return reason;
    }
    struct stat st;
    const std::string file = folder.at(program);
    const bool is_file = ::stat(file.c_str(), &st) == 0;
    switch (end.error) {
        case ENOEXEC:
            return "not an executable file or script (a script needs a '#!' line)";
        case EACCES:
            if (is_file && S_ISDIR(st.st_mode)) return "a directory, not a program";
            if (is_file && S_ISREG(st.st_mode) && !file_runnable(folder, program)) {
                return "not executable (chmod +x " + shell_quoted(program) + ")";
            }
            break;
        case ENOENT:
            // The file is there: what is missing is the program that runs it.
            if (std::string interpreter = interpreter_of(file); !interpreter.empty()) {
                return "its '#!' line names " + interpreter + ", which is not there";
            }
            break;
        case 0:
            return {};
        default:
            break;
    }
    return std::string("cannot be started: ") + ::strerror(end.error);
}
