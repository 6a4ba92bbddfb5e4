// Tests of the line rule, require_line and exact positions, on real files.
#include "core/script_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text.h"
#include "tests/temp_dir.h"

namespace {

// Every line a reader delivers until it fails, then "<failed>".
std::vector<std::string> read_all(const std::string& content) {
    TempFile file(content);
    ScriptReader reader;
    reader.open(file.path());
    std::vector<std::string> lines;
    LineBuffer buf;
    // The bound ends the loop for a reader that never fails; the missing "<failed>" then shows up
    // in the comparison.
    for (int guard = 0; guard < 100; ++guard) {
        reader.read_line(buf);
        if (reader.failed()) {
            EXPECT_TRUE(buf.empty()) << "a failed read leaves no text";
            lines.push_back("<failed>");
            break;
        }
        lines.emplace_back(buf.view());
    }
    return lines;
}

using Lines = std::vector<std::string>;

// The long rows pin what a full read leaves behind. For 254 characters and CR LF, the break is
// still unread, so an empty line follows. For "a\r\rb" and 254 more, the CRs do not count: "ab"
// and 252 characters fill the first read, and "aa" remains for the second.
TEST(LineRule, Table) {
    const std::string l254(254, 'a');
    const std::string l255(255, 'b');
    const struct {
        const char* what;
        // The row with a NUL gives its length, 13, because a string built from the bare literal
        // would stop at the NUL.
        std::string content;
        Lines lines;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two", "<failed>"}},
        {"LF", "one\ntwo\n", {"one", "two", "<failed>"}},
        {"CR inside a line", "ab\rc\n", {"abc", "<failed>"}},
        {"Ctrl-Z ends the text", "one\ntw\x1ao\nthree\n", {"one", "tw", "<failed>"}},
        {"lone Ctrl-Z", "\x1a", {"<failed>"}},
        {"empty file", "", {"<failed>"}},
        {"last line without break", "one\ntwo", {"one", "two", "<failed>"}},
        {"empty lines", "\n\r\n\n", {"", "", "", "<failed>"}},
        {"only a CR at the end", "a\n\r", {"a", "<failed>"}},
        {"254 characters", l254 + "\r\nx\n", {l254, "", "x", "<failed>"}},
        {"255 characters", l255 + "\n", {std::string(254, 'b'), "b", "<failed>"}},
        {"CR right after 254 characters", l254 + "\rb\n", {l254, "b", "<failed>"}},
        {"CRs inside a long line", "a\r\rb" + l254, {"ab" + l254.substr(0, 252), "aa", "<failed>"}},
        {"NUL ends the text of a line",
         std::string("abc\0def\nnext\n", 13),
         {"abc", "next", "<failed>"}},
        {"byte 0x8E passes", "\216BC\n", {"\216BC", "<failed>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.content), c.lines) << c.what;
}

TEST(LineRule, FailedReaderStaysFailed) {
    TempFile file("only\n");
    ScriptReader reader;
    reader.open(file.path());
    LineBuffer buf;
    reader.read_line(buf);
    EXPECT_FALSE(reader.failed());
    reader.read_line(buf);
    EXPECT_TRUE(reader.failed());
    // Offset 0 is still in the buffer, yet seek refuses it: only open clears a failure.
    reader.seek(0);
    reader.read_line(buf);
    EXPECT_TRUE(reader.failed());
    EXPECT_TRUE(buf.empty());
    char ch = 'q';
    EXPECT_FALSE(reader.read_char(ch));
}

// A failed seek leaves lines in the buffer; a failed reader must not hand them out.
TEST(LineRule, FailedReaderPassesOverNothing) {
    TempFile file("one\ntwo\nthree\n");
    ScriptReader reader(ReaderRole::script, 1 << 16);
    reader.open(file.path());
    LineBuffer buf;
    // This read fills the buffer and marks its lines as clean. Without it next_line_after would
    // have no lines to pass over, and the test would prove nothing.
    reader.read_line(buf);
    // A negative position fails the reader without touching the buffer, so "two" and "three" are
    // still there to be handed out by mistake.
    reader.seek(-1);
    ASSERT_TRUE(reader.failed());
    std::vector<std::string> passed;
    auto pass_over = [&](std::string_view line) {
        passed.emplace_back(line);
        return true;
    };
    std::string_view line;
    LineBuffer spill;
    EXPECT_FALSE(reader.next_line_after(pass_over, line, spill));
    EXPECT_TRUE(passed.empty());
}

TEST(LineRule, MissingFileFailsAtOpen) {
    ScriptReader reader;
    // The failure shows at once, before any read.
    reader.open("/nonexistent/talvero/file");
    EXPECT_TRUE(reader.failed());
}

TEST(ReadChar, DropsCrAndStopsAtCtrlZ) {
    // Ctrl-Z is written in octal because an octal escape ends after three digits; in hexadecimal
    // the c behind it would be taken into the escape.
    TempFile file("a\r\nb\032c");
    ScriptReader reader;
    reader.open(file.path());
    std::string got;
    char ch;
    while (reader.read_char(ch)) got += ch;
    EXPECT_EQ(got, "a\nb");
    EXPECT_TRUE(reader.failed());
}

TEST(Positions, TellCountsDroppedCrAndSeekReturns) {
    TempFile file("first\r\nsecond\r\nthird");
    ScriptReader reader;
    reader.open(file.path());
    LineBuffer buf;
    reader.read_line(buf);
    int32_t p = reader.tell();
    // "first" and its CR LF take 7 bytes. "second" with its break ends at 15, and "third" at 20,
    // the offset expected below.
    EXPECT_EQ(p, 7);
    reader.read_line(buf);
    reader.read_line(buf);
    EXPECT_EQ(buf.view(), "third");  // last line without a break, not yet failed
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.tell(), 20);
    // This works because the last line, though it lacks a break, did not fail the reader; after
    // one more read the seek would be refused.
    reader.seek(p);
    reader.read_line(buf);
    EXPECT_EQ(buf.view(), "second");
}

TEST(Positions, SeekTellAfterLastLineFails) {
    TempFile file("a\nb\n");
    ScriptReader reader;
    reader.open(file.path());
    LineBuffer buf;
    reader.read_line(buf);
    reader.read_line(buf);
    // Offset 4 is both the file's end and the buffer's, so the seek itself succeeds and it is the
    // next read that finds no text.
    reader.seek(reader.tell());
    reader.read_line(buf);
    EXPECT_TRUE(reader.failed());
}

TEST(Positions, ExactAcrossBlocksAndLongLines) {
    // Lines of varied length with CR LF, spread over several buffer blocks.
    std::string content;
    std::vector<int32_t> starts;
    for (int i = 0; i < 20000; ++i) {
        starts.push_back(static_cast<int32_t>(content.size()));
        content += std::string(static_cast<size_t>(i % 300), 'x') + std::to_string(i) + "\r\n";
    }
    TempFile file(content);
    ScriptReader reader;
    reader.open(file.path());
    LineBuffer buf;
    // The order jumps back and forth over far more than the 4096 bytes of the default buffer, so
    // these seeks must move the descriptor.
    for (int i : {19999, 3, 12345, 0, 19998, 7000}) {
        reader.seek(starts[static_cast<size_t>(i)]);
        std::string line;
        do {  // a line longer than 254 arrives in pieces
            reader.read_line(buf);
            // A piece of exactly 254 may already be the whole line with its break unread. The next
            // read then adds nothing and consumes the break, which the check of tell below relies
            // on.
            line += buf.view();
        } while (buf.view().size() == 254);
        EXPECT_EQ(line, std::string(static_cast<size_t>(i % 300), 'x') + std::to_string(i));
        // The last line has no following start to compare with.
        if (i < 19999) {
            EXPECT_EQ(reader.tell(), starts[static_cast<size_t>(i) + 1]);
        }
    }
}

// A reader on another's descriptor reads by position: neither moves the other, across blocks,
// and closing it leaves the owner's descriptor open.
TEST(SharedReader, ReadsBesideItsOwnerWithoutMovingIt) {
    std::string content;
    for (int i = 0; i < 20000; ++i) content += "line " + std::to_string(i) + "\n";
    TempFile file(content);
    ScriptReader owner(ReaderRole::script);
    owner.open(file.path());
    LineBuffer buf;
    for (int i = 0; i < 20000; ++i) {
        if (i % 5000 == 0) {
            ScriptReader beside(ReaderRole::script);
            beside.open_shared(owner.bytes());
            beside.seek(owner.tell());
            beside.read_line(buf);
            EXPECT_EQ(buf.view(), "line " + std::to_string(i));
            beside.seek(static_cast<int64_t>(content.size()) - 11);
            beside.read_line(buf);
            EXPECT_EQ(buf.view(), "line 19999");
        }
        if (i % 5000 == 2500) owner.drop_buffer();  // the owner reads on from the file
        owner.read_line(buf);
        ASSERT_EQ(buf.view(), "line " + std::to_string(i));
    }
    EXPECT_EQ(owner.buffer_drops(), 4u);
}

TEST(RequireLine, SkipsBlankLinesAndNormalises) {
    TempFile file("\n   \n\t\n  MixedName \nrest\n");
    ScriptReader reader;
    reader.open(file.path());
    LineBuffer buf;
    // The lines of spaces and of a tab become empty only once trimmed, so the test for blank has
    // to come after the normalisation.
    ASSERT_TRUE(reader.require_line(buf, trim_lower));
    EXPECT_EQ(buf.view(), "mixedname");
}

TEST(RequireLine, EndOfTextGivesTheMessage) {
    TempFile file("\n  \n\t\n");
    ScriptReader reader;
    reader.open(file.path());
    LineBuffer buf;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.require_line(buf, trim_lower));
    // Reaching the end is not a read error, so the caller's message comes back unchanged.
    EXPECT_EQ(reader.failure("NAME not found!\n"), "NAME not found!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the caller ends the run
}

}  // namespace
