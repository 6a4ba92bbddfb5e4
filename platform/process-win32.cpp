// Process start on Windows: CreateProcessW of the program file, batch files through cmd.exe,
// then a wait for the process to end.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/codepage-win32.h"
#include "platform/dos_text.h"
#include "platform/files-win32.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/wide-win32.h"

namespace {

// The status codes of the system's exceptions (an access violation is 0xC0000005, a stack
// overflow 0xC00000FD), and a breakpoint left in a program: an exit code of -1 is none of them.
bool is_exception_code(DWORD code) {
    return (code >= 0xC0000000 && code < 0xD0000000) || code == 0x80000003;
}

// The extensions of the files Windows starts, in the order the look-up tries them.
constexpr const char* program_extensions[] = {".COM", ".EXE", ".BAT", ".CMD"};

bool ends_with_lowered(std::wstring_view text, std::string_view ext) {
    if (text.size() < ext.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        const wchar_t c = text[text.size() - ext.size() + i];
        if (c > 0x7F || lower_letter(static_cast<char>(c)) != lower_letter(ext[i])) return false;
    }
    return true;
}

bool has_program_extension(std::wstring_view path) {
    for (const char* ext : program_extensions) {
        if (ends_with_lowered(path, ext)) return true;
    }
    return false;
}

bool is_batch_file(std::wstring_view path) {
    return ends_with_lowered(path, ".bat") || ends_with_lowered(path, ".cmd");
}

// A name the file system would read as another one is refused as value names are; so is one
// whose last part names a folder ("x\.", "x\..", "x\").
bool program_name_refused(const std::string& path) {
    if (file_name_refused(path)) return true;
    const size_t slash = path.find_last_of("/\\");
    const std::string_view last = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

// The path the system gives the open file; empty when it cannot tell. The "\\?\" in front
// goes where the path is one without it too and is shorter than MAX_PATH, as cmd and the
// programs it starts take paths; a longer one keeps it, the only form every Windows takes.
std::wstring final_path(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n > 0 && n < path.size()) {
            path.resize(n);
            break;
        }
        // Too small: the size needed comes back, or (under some systems) ERROR_MORE_DATA.
        if ((n == 0 && GetLastError() != ERROR_MORE_DATA) || path.size() >= 32768) return {};
        path.resize(std::max<size_t>(n + 1, path.size() * 2));
    }
    const std::wstring_view unc = L"\\\\?\\UNC\\";
    const std::wstring_view local = L"\\\\?\\";
    std::wstring plain = path;
    if (path.starts_with(unc)) {
        plain = L"\\\\" + path.substr(unc.size());
    } else if (path.starts_with(local) && path.size() > local.size() + 2 &&
               path[local.size() + 1] == L':') {
        plain = path.substr(local.size());
    }
    return plain.size() < MAX_PATH ? plain : path;
}

// A parameter as the C runtime's command-line splitting gives it back whole.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// What cmd would split a batch file's parameters at, act on or expand: a parameter holding
// none of these, nor a blank or a character beyond printable ASCII, goes to it bare, as DOS
// gave parameters; any other in double quotes.
bool needs_quotes(const std::string& text) {
    if (text.empty()) return true;
    for (char c : text) {
        const unsigned char octet = static_cast<unsigned char>(c);
        if (octet <= 0x20 || octet >= 0x7F) return true;
        if (std::string_view("&|<>^(),;=\"%").find(c) != std::string_view::npos) return true;
    }
    return false;
}

// Inside double quotes cmd still expands "%", and a '"' would end the quotes: a batch file is
// given no parameter that holds one, nor a control character but the tab. ("!" is inert
// under /v:off.) 0 when text holds none.
unsigned char unsafe_for_batch(const std::string& text) {
    for (char c : text) {
        const unsigned char octet = static_cast<unsigned char>(c);
        if (c == '"' || c == '%' || (octet < 0x20 && c != '\t') || octet == 0x7F) return octet;
    }
    return 0;
}

void report_refused(const char* program, unsigned char octet) {
    if (octet < 0x20 || octet == 0x7F) {
        std::fprintf(stderr,
                     "talvero: %s: a batch file takes no parameter holding control "
                     "character 0x%02X\n",
                     program, octet);
    } else {
        std::fprintf(stderr, "talvero: %s: a batch file takes no parameter holding '%c'\n", program,
                     octet);
    }
}

std::wstring system_cmd() {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"C:\\Windows\\System32\\cmd.exe";
    return std::wstring(folder, n) + L"\\cmd.exe";
}

// The path cmd is given for a batch file: below the run's folder where the file lies in it
// (".\\tools\\x.bat", cmd's own working directory), so the folder's own path, which may hold
// a '%', is no part of what cmd reads; else the whole path.
std::wstring path_for_cmd(const Folder& folder, const std::wstring& program) {
    HANDLE here = CreateFileW(wide_path(folder, ".").c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (here == INVALID_HANDLE_VALUE) return program;
    std::wstring base = final_path(here);
    CloseHandle(here);
    if (base.empty()) return program;
    if (base.back() != L'\\') base += L'\\';
    if (program.size() <= base.size() || !program.starts_with(base)) return program;
    return L".\\" + program.substr(base.size());
}

// cmd /s takes the text between the first and the last '"' as it is; /d skips AutoRun
// commands; /v:off keeps "!" inert.
bool batch_command_line(const Folder& folder, const char* shown, const std::wstring& program,
                        const char* const* argv, std::wstring& application, std::wstring& line) {
    const std::wstring batch = path_for_cmd(folder, program);
    if (batch.find(L'%') != std::wstring::npos) {
        std::fprintf(stderr,
                     "talvero: %s: the path of the batch file holds '%%', which cmd would "
                     "expand\n",
                     shown);
        return false;
    }
    for (const char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        if (unsigned char octet = unsafe_for_batch(*arg)) {
            report_refused(shown, octet);
            return false;
        }
    }
    application = system_cmd();
    line = L"cmd.exe /d /v:off /s /c \"\"" + batch + L"\"";
    for (const char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        const std::wstring text = codepage_text_to_wide(folder.entry(), *arg);
        line += needs_quotes(*arg) ? L" \"" + text + L"\"" : L" " + text;
    }
    line += L"\"";
    return true;
}

std::wstring program_command_line(const Folder& folder, const std::wstring& program,
                                  const char* const* argv) {
    std::wstring line;
    append_quoted(line, argv[0] != nullptr ? wide_name(folder, argv[0]) : program);
    for (const char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        line += L' ';
        append_quoted(line, codepage_text_to_wide(folder.entry(), *arg));
    }
    return line;
}

void wait_for(HANDLE process, ProcessEnd& end) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return;
    end.status = static_cast<int>(code);
    if (is_exception_code(code)) {
        end.abnormal = true;
        end.cause = code;
    }
}

// The program's standard handles are the interpreter's, passed on explicitly.
void inherit_standard_handles(STARTUPINFOW& startup) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
}

// Each standard handle that is missing is opened on NUL, so no file the run opens stands in
// for it and a program started later finds all three; false when one cannot be.
bool open_missing_standard_handles() {
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE h = GetStdHandle(which);
        if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE || !SetStdHandle(which, h)) return false;
    }
    return true;
}

}  // namespace

// The name unchanged when it ends in a program extension (a file without one is no program on
// Windows), then with each of those extensions, in the folder or the folder the path names;
// never along PATH.
bool process_find(const Folder& folder, const char* path, std::string& program, bool* unknown) {
    if (unknown != nullptr) *unknown = false;
    const std::string name = path;
    if (program_name_refused(name)) return false;
    if (has_program_extension(widen_utf8(name)) && is_regular_file(folder, name)) {
        program = name;
        return true;
    }
    for (const char* ext : program_extensions) {
        if (is_regular_file(folder, name + ext)) {
            program = name + ext;
            return true;
        }
    }
    return false;
}

StartUp process_start_up() {
    if (!open_missing_standard_handles()) return StartUp::no_descriptors;
    // A crash of the interpreter or of a program it starts ends that process with its code,
    // with no dialog waiting for a click.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Messages of the C runtime end their lines with LF, as the run's own output does.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Unbuffered, as C has it: the runtime would buffer it where it is no console, and trace
    // lines would then fall behind the run's own text in a shared log.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    file_start_up();
    return StartUp::ready;
}

// The file found is opened, and what is started is the path the system gives that open file,
// judged a batch file or not by that path: a name the system reads otherwise ("x.bat.",
// an 8.3 alias, a link) starts nothing but that file, and a batch file always through cmd
// with its parameters checked. Held without delete sharing until the start, it keeps its name.
ProcessEnd process_run(const Folder& folder, const char* path, const char* const* argv) {
    ProcessEnd end;
    std::string found;
    if (!process_find(folder, path, found)) return end;
    HANDLE file = CreateFileW(wide_path(folder, found).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return end;
    const std::wstring program = final_path(file);
    std::wstring application = program;
    std::wstring line;
    bool ready = has_program_extension(program);
    if (ready && is_batch_file(program)) {
        ready = batch_command_line(folder, path, program, argv, application, line);
    } else if (ready) {
        line = program_command_line(folder, program, argv);
    }
    if (!ready) {
        CloseHandle(file);
        return end;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    inherit_standard_handles(startup);
    PROCESS_INFORMATION info = {};
    // The program runs in the run's folder.
    const std::wstring in = folder.is_current() ? std::wstring() : widen_utf8(folder.path());
    const bool started =
        CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       in.empty() ? nullptr : in.c_str(), &startup, &info);
    CloseHandle(file);
    if (!started) return end;
    CloseHandle(info.hThread);
    end.started = true;
    wait_for(info.hProcess, end);
    CloseHandle(info.hProcess);
    return end;
}

int process_hand_over(const char* path, char* const* argv) {
    const ProcessEnd end = process_run(Folder{}, path, argv);
    return end.started ? end.status : -1;
}

const char* process_abnormal_end(const ProcessEnd& end, char (&buffer)[64]) {
    std::snprintf(buffer, sizeof buffer, "ended abnormally (0x%08X)", end.cause);
    return buffer;
}
