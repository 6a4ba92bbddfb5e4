// Process start on Windows: CreateProcessW of the program file, batch files through cmd.exe,
// then a wait for the process to end.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/codepage-win32.h"
#include "platform/dos_text.h"
#include "platform/files-win32.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/wide-win32.h"

namespace {

// The status codes of the system's exceptions (an access violation is 0xC0000005, a stack
// overflow 0xC00000FD), and a breakpoint left in a program: an exit code of -1 is none of them.
bool is_exception_code(DWORD code) {
    return (code >= 0xC0000000 && code < 0xD0000000) || code == 0x80000003;
}

bool is_program_file(const std::string& path) {
    return !file_name_refused(path) && is_regular_file(path);
}

bool is_batch_file(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = lower_letter(c);
    return ext == ".bat" || ext == ".cmd";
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

// Inside double quotes cmd still expands "%" (and "!" where delayed expansion is on), and a
// '"' would end the quotes: a batch file is given no text that holds one, nor a control
// character. 0 when text holds none.
unsigned char unsafe_for_batch(const std::string& text) {
    for (char c : text) {
        const unsigned char octet = static_cast<unsigned char>(c);
        if (c == '"' || c == '%' || c == '!' || octet < 0x20 || octet == 0x7F) return octet;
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

// cmd /s takes the text between the first and the last '"' as it is; /d skips AutoRun
// commands; /v:off keeps "!" inert.
bool batch_command_line(const char* shown, const std::string& program, const char* const* argv,
                        std::wstring& application, std::wstring& line) {
    for (const char* const* arg = argv; *arg != nullptr; ++arg) {
        const std::string text = arg == argv ? program : *arg;
        if (unsigned char octet = unsafe_for_batch(text)) {
            report_refused(shown, octet);
            return false;
        }
    }
    application = system_cmd();
    std::wstring batch = wide_path(program);
    for (wchar_t& c : batch) c = c == L'/' ? L'\\' : c;  // cmd would read "/x" as a switch
    line = L"cmd.exe /d /v:off /s /c \"\"" + batch + L"\"";
    for (const char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        line += L" \"" + std::wstring(codepage_to_wide(*arg)) + L"\"";
    }
    line += L"\"";
    return true;
}

std::wstring program_command_line(const std::string& program, const char* const* argv) {
    std::wstring line;
    append_quoted(line, wide_path(argv[0] != nullptr ? argv[0] : program));
    for (const char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        line += L' ';
        append_quoted(line, std::wstring(codepage_to_wide(*arg)));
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

// The name unchanged, then with each of the system's program extensions, in the current
// directory or the folder the path names; never along PATH.
bool process_find(const char* path, std::string& program, bool* unknown) {
    if (unknown != nullptr) *unknown = false;
    for (const char* ext : {"", ".COM", ".EXE", ".BAT", ".CMD"}) {
        if (is_program_file(path + std::string(ext))) {
            program = path + std::string(ext);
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

ProcessEnd process_run(const char* path, const char* const* argv) {
    ProcessEnd end;
    std::string program;
    if (!process_find(path, program)) return end;

    std::wstring application = wide_path(program);
    std::wstring line;
    if (is_batch_file(program)) {
        if (!batch_command_line(path, program, argv, application, line)) return end;
    } else {
        line = program_command_line(program, argv);
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    inherit_standard_handles(startup);
    PROCESS_INFORMATION info = {};
    output_flush();  // what the script showed comes before what the program shows
    if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return end;
    }
    CloseHandle(info.hThread);
    end.started = true;
    wait_for(info.hProcess, end);
    CloseHandle(info.hProcess);
    return end;
}

int process_hand_over(const char* path, char* const* argv) {
    const ProcessEnd end = process_run(path, argv);
    return end.started ? end.status : -1;
}

const char* process_abnormal_end(const ProcessEnd& end, char (&buffer)[64]) {
    std::snprintf(buffer, sizeof buffer, "ended abnormally (0x%08X)", end.cause);
    return buffer;
}
