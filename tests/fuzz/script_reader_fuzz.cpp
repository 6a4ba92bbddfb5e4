// Fuzz target: ScriptReader against a byte-by-byte model of the line rule, with tell and seek.
//
// Input: byte 0 stretches the file (the text is repeated to at least byte0 * 512 bytes, so
// reads cross block boundaries), byte 1 picks the reader's buffer size (the script's, or one
// of 1 byte to 4 KiB), byte 2 counts the operation bytes that follow, and the rest is the
// text. Each operation byte picks a call (read_line, next_line, next_line_after passing over
// the lines without a given byte, read_char, tell, seek to a saved, arbitrary or
// block-boundary position, reopen, or a replay that reads lines, seeks back to tell() and
// reads the same lines again) and the reader must agree with the model, line_start included.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/script_reader.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/line_rule_model.h"

namespace {

constexpr int64_t block_size = 1 << 16;

using Position = decltype(std::declval<ScriptReader&>().tell());

// The bytes of the input, taken from the front; zero once they are used up.
struct Bytes {
    const uint8_t* data;
    size_t size;
    uint8_t next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint32_t next24() { return next() | static_cast<uint32_t>(next()) << 8 | next() << 16; }
};

// The file the texts are written to, removed when the process ends.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
               "/talvero-reader-fuzz-XXXXXX";
        int fd = ::mkstemp(path.data());
        fuzz_check(fd >= 0, "cannot create the scratch file");
        ::close(fd);
    }
    ~ScratchFile() { ::unlink(path.c_str()); }
};

void write_file(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    fuzz_check(
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
        "cannot write the scratch file");
    ::close(fd);
}

// next_line's view must hold the line as the rule gives it, up to a zero byte, which ends it.
void same_view(ScriptReader& reader, LineRuleModel& model, bool ok, std::string_view line) {
    const int64_t start = model.pos;
    std::string expected;
    model.read_raw_line(expected);
    fuzz_check(ok == !model.failed, "next_line: the result differs");
    if (ok) {
        fuzz_check(line == std::string_view(expected.c_str()), "next_line differs from the rule");
        fuzz_check(reader.line_start() == start, "next_line: line_start differs");
    }
    fuzz_check(reader.failed() == model.failed, "next_line: failed differs");
}

void same_next_line(ScriptReader& reader, LineRuleModel& model) {
    std::string_view line;
    LineBuffer spill;
    bool ok = reader.next_line(line, spill);
    same_view(reader, model, ok, line);
}

// next_line_after passing over the lines that do not hold the byte mark: each line passed
// over must be the rule's next line, and so must the line delivered.
void same_line_after(ScriptReader& reader, LineRuleModel& model, char mark) {
    auto pass_over = [&](std::string_view line) {
        if (line.find(mark) != std::string_view::npos) return false;  // asked again: no state
        std::string expected;
        model.read_raw_line(expected);
        fuzz_check(!model.failed && line == expected, "a line passed over differs from the rule");
        return true;
    };
    std::string_view line;
    LineBuffer spill;
    bool ok = reader.next_line_after(pass_over, line, spill);
    same_view(reader, model, ok, line);
}

void same_line(ScriptReader& reader, LineRuleModel& model, LineBuffer& buf) {
    const int64_t start = model.pos;
    const bool was_failed = model.failed;
    reader.read_line(buf);
    std::string expected;
    model.read_raw_line(expected);
    if (!was_failed && !model.failed) {
        fuzz_check(reader.line_start() == start, "read_line: line_start differs");
    }
    fuzz_check(std::memcmp(buf.text, expected.data(), expected.size()) == 0 &&
                   buf.text[expected.size()] == '\0',
               "read_line differs from the line rule");
    fuzz_check(reader.failed() == model.failed, "read_line: failed differs");
}

// Reads up to count lines that do not end the text, seeks back to tell() from before them and
// must deliver the same lines again.
void replay(ScriptReader& reader, LineRuleModel& model, int count) {
    Position start = reader.tell();
    fuzz_check(start == model.tell(), "tell differs");
    if (model.failed) return;
    std::vector<std::string> first;
    LineBuffer buf;
    for (int i = 0; i < count; ++i) {
        LineRuleModel probe = model;
        std::string ahead;
        probe.read_raw_line(ahead);
        if (probe.failed) break;  // a failed reader has no position to go back to
        same_line(reader, model, buf);
        first.emplace_back(buf.text, buf.text + std::strlen(buf.text));
    }
    reader.seek(start);
    model.seek(start);
    for (const std::string& line : first) {
        same_line(reader, model, buf);
        fuzz_check(line == buf.text, "seek(tell()) delivered other lines");
    }
}

// A position to seek to: one saved by tell, one near a block boundary, or any at all.
int64_t seek_target(Bytes& in, const std::vector<int64_t>& saved, int64_t size) {
    uint8_t kind = in.next();
    uint32_t value = in.next24();
    if (kind % 4 == 0 && !saved.empty()) return saved[value % saved.size()];
    if (kind % 4 == 1) return (value % 5) * block_size + static_cast<int8_t>(kind) / 8;
    if (kind % 4 == 2) return -1 - static_cast<int64_t>(value % 4);
    return value % (size + 16);
}

void run_operations(Bytes ops, const std::string& path, const std::string& text,
                    size_t buffer_size) {
    ScriptReader reader(ReaderRole::script, buffer_size);
    reader.open(path.c_str());
    fuzz_check(!reader.failed(), "cannot open the scratch file");
    LineRuleModel model(text);
    std::vector<int64_t> saved;
    LineBuffer buf;
    while (ops.size > 0) {
        uint8_t op = ops.next();
        switch (op % 10) {
            case 0:
                same_line(reader, model, buf);
                break;
            case 1:
                same_next_line(reader, model);
                break;
            case 8:
                same_line_after(reader, model, static_cast<char>(ops.next()));
                break;
            case 9:
                same_line_after(reader, model, '\n');  // passes over every clean line
                break;
            case 2: {
                char got = 0, expected = 0;
                bool more = reader.read_char(got);
                fuzz_check(more == model.read_char(expected) && got == expected,
                           "read_char differs");
                break;
            }
            case 3:
                fuzz_check(reader.tell() == model.tell(), "tell differs");
                break;
            case 4:
                if (saved.size() < 16) saved.push_back(model.tell());
                fuzz_check(reader.tell() == model.tell(), "tell differs");
                break;
            case 5: {
                int64_t to = seek_target(ops, saved, static_cast<int64_t>(text.size()));
                reader.seek(static_cast<Position>(to));
                model.seek(to);
                fuzz_check(reader.failed() == model.failed, "seek: failed differs");
                break;
            }
            case 6:
                replay(reader, model, 1 + op / 10);
                break;
            case 7:
                reader.open(path.c_str());
                model.reset();
                break;
        }
        fuzz_check(reader.failed() == model.failed, "failed differs");
    }
    // What is left is read through to the end of the text.
    for (int i = 0; i < (1 << 20) && !model.failed; ++i) same_line(reader, model, buf);
    reader.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    Bytes in{data, size};
    const size_t stretch = in.next() * size_t{512};
    // The script's buffer and others, down to one byte, so that lines cross every boundary.
    static const size_t buffer_sizes[] = {ScriptReader::script_buffer_size,
                                          4096,
                                          1,
                                          2,
                                          3,
                                          7,
                                          16,
                                          17,
                                          100,
                                          253,
                                          254,
                                          255,
                                          256,
                                          257,
                                          1000,
                                          4097};
    const size_t buffer_size = buffer_sizes[in.next() % 16];
    const size_t op_count = std::min<size_t>(in.next(), in.size);
    Bytes ops{in.data, op_count};
    std::string text(reinterpret_cast<const char*>(in.data + op_count), in.size - op_count);
    if (!text.empty()) {
        while (text.size() < stretch) text += text.substr(0, stretch - text.size());
    }
    write_file(path, text);
    run_operations(ops, path, text, buffer_size);
    return 0;
}
