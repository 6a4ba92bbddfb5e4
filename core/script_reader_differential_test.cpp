// The reader against a byte-by-byte model of the line rule: random files, reads, tells and seeks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/script_reader.h"
#include "core/text.h"
#include "tests/line_rule_model.h"
#include "tests/temp_dir.h"

namespace {

// Bytes that the line rule treats apart, mixed with ordinary text.
std::string random_content(std::mt19937& rng) {
    // CR and LF come both together and apart, so stray CRs arise. The NUL needs the counted
    // constructor, since a plain "\0" literal would give an empty string.
    static const std::string pieces[] = {
        "\r\n",   "\n",   "\r",         std::string(1, '\0'), "\x1a",        " ",     "\t", "abc",
        "Label:", "goto", "enddisplay", "ENDCOMMENTARY",      "  display  ", "#prog", "x",
    };
    std::string content;
    const int parts = std::uniform_int_distribution<int>(0, 400)(rng);
    for (int i = 0; i < parts; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 40)(rng);
        if (kind == 0) {
            // Runs of 240 to 600 characters fall on both sides of the 254-character limit, so some
            // lines arrive whole and others in pieces.
            content += std::string(std::uniform_int_distribution<int>(240, 600)(rng), 'L');
        } else if (kind == 1 && std::uniform_int_distribution<int>(0, 9)(rng) != 0) {
            continue;  // a Ctrl-Z is rare, or it would end most files at once
        } else {
            content += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
        }
    }
    return content;
}

// One run of random operations on one file; every result compared with the model's.
void run_case(std::mt19937& rng, const std::string& content, size_t buffer_size) {
    TempFile file(content);
    LineRuleModel model(content);
    ScriptReader reader(ReaderRole::script, buffer_size);
    reader.open(file.path());
    // Offsets that tell has returned, to seek back to later. They stay valid when the reader is
    // reopened, since the file does not change.
    std::vector<int64_t> told = {0};
    LineBuffer buf, spill;
    for (int op = 0; op < 300; ++op) {
        // A failed reader cannot be revived by a seek, so it is reopened and the model reset with
        // it; both then start again at offset 0.
        if (reader.failed()) {
            ASSERT_TRUE(model.failed);
            reader.open(file.path());
            model.reset();
        }
        std::string expected;
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0: {
                char ch = 0;
                char model_ch = 0;
                const bool model_got = model.read_char(model_ch);
                ASSERT_EQ(reader.read_char(ch), model_got);
                if (model_got) {
                    ASSERT_EQ(ch, model_ch);
                }
                break;
            }
            case 1:
            case 2: {
                const bool expect_ok = model.read_line(expected);
                reader.read_line(buf);
                ASSERT_EQ(!reader.failed(), expect_ok);
                ASSERT_EQ(buf.view(), expected);
                break;
            }
            case 3: {
                model.read_line(expected);
                reader.read_lowered(buf);
                LineBuffer lowered;
                lowered.assign(expected);
                trim_lower(lowered.text);
                ASSERT_EQ(buf.view(), lowered.view());
                break;
            }
            // Six of the ten draws land here, so next_line gets the most exercise. The view may
            // point into the reader's buffer, so it is compared before the reader moves again.
            default: {
                // Taken before the model reads, which moves pos past the line.
                const int64_t start = model.pos;
                const bool expect_ok = model.read_line(expected);
                std::string_view line;
                ASSERT_EQ(reader.next_line(line, spill), expect_ok);
                ASSERT_EQ(line, expected);
                if (expect_ok) {
                    ASSERT_EQ(reader.line_start(), start);
                }
                break;
            }
        }
        ASSERT_EQ(reader.failed(), model.failed);
        // tell gives -1 on a failed reader, so positions are compared only while both still read.
        if (reader.failed()) continue;
        ASSERT_EQ(reader.tell(), model.pos);
        const int move = std::uniform_int_distribution<int>(0, 9)(rng);
        if (move == 0) {
            told.push_back(reader.tell());
        } else if (move == 1) {
            const int64_t to = told[std::uniform_int_distribution<size_t>(0, told.size() - 1)(rng)];
            reader.seek(to);
            model.seek(to);
        } else if (move == 2) {
            // Any byte offset will do, the file's end included, so a read may start in the middle
            // of a line or between a CR and its LF.
            const int64_t to = std::uniform_int_distribution<int64_t>(
                0, static_cast<int64_t>(content.size()))(rng);
            reader.seek(to);
            model.seek(to);
        } else if (move == 3) {
            // The model is not told, because dropping the buffer must not change the position; the
            // next operation shows whether it did.
            reader.drop_buffer();
        }
    }
}

TEST(ReaderDifferential, RandomFilesReadsTellsAndSeeks) {
    // The fixed seed makes a failing case come back on the next run.
    std::mt19937 rng(20261222);
    // The small sizes force refills within lines: 16 and 17 are below one 64-byte scan word, 64
    // fills it exactly, and 255 is the widest window take_plain looks at, 253 characters with CR
    // LF.
    const size_t sizes[] = {16, 17, 64, 255, 300, 4096, ScriptReader::script_buffer_size};
    for (int i = 0; i < 1500; ++i) {
        const std::string content = random_content(rng);
        const size_t size =
            sizes[std::uniform_int_distribution<size_t>(0, std::size(sizes) - 1)(rng)];
        SCOPED_TRACE("case " + std::to_string(i) + ", buffer " + std::to_string(size));
        run_case(rng, content, size);
        // A failed ASSERT leaves only run_case, so the loop has to stop by itself.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
