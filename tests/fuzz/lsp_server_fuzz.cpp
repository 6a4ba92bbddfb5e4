// Fuzz target: the language server's message loop, in this process, on any bytes as its input.
//
// The input is the byte stream a client sends: frames, headers, JSON and the shapes of the
// protocol's messages, the documents they open checked in a scratch directory named by their
// URIs or not; it follows a first byte whose low bit gives the scripts a code page (437). After each
// session: the status is 0 or 1, the descriptors open are those open before, and the scratch
// directory (the current one) is still empty: the server writes nothing anywhere.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "lsp/server.h"
#include "platform/platform.h"
#include "tests/fuzz/directory_names.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct Harness {
    std::string dir;
    std::FILE* sink = nullptr;  // what the server writes and logs: checked, then dropped

    Harness() {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
              "/talvero-lsp-fuzz-XXXXXX";
        fuzz_check(::mkdtemp(dir.data()) != nullptr, "cannot make the scratch directory");
        fuzz_check(::chdir(dir.c_str()) == 0, "cannot enter the scratch directory");
        sink = std::fopen("/dev/null", "w");
        fuzz_check(sink != nullptr, "cannot open /dev/null");
    }
    ~Harness() { ::rmdir(dir.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    const std::set<std::string> before = directory_names("/proc/self/fd");
    const std::string code_page = size > 0 && (data[0] & 1) != 0 ? "437" : "";
    // fmemopen refuses an empty buffer: an empty stream is one byte that ends no header.
    static const uint8_t nothing = '\n';
    const bool empty = size <= 1;
    std::FILE* in = ::fmemopen(const_cast<uint8_t*>(empty ? &nothing : data + 1),
                               empty ? 1 : size - 1, "r");
    fuzz_check(in != nullptr, "cannot open the input");
    int status = 0;
    {
        Platform platform;
        status = serve_language_server(platform, in, harness.sink, harness.sink, code_page);
    }
    std::fclose(in);
    fuzz_check(status == 0 || status == 1, "a status other than 0 or 1");
    fuzz_check(directory_names(".").empty(), "the server wrote into its directory");
    fuzz_check(directory_names("/proc/self/fd") == before, "the server left a descriptor open");
    return 0;
}
