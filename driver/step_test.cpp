// Tests of a run taken a step at a time: where it stands between its commands, and its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/interpreter.h"
#include "platform/memory_io.h"
#include "platform/platform.h"
#include "tests/temp_dir.h"

namespace {

// The script's lines, numbered from 1 as an editor numbers them.
constexpr char stepped_script[] =
    "Steps through a loop and two conditions.\n"  // 1
    "beginprogram\n"                              // 2
    "do\n"                                        // 3
    "2\n"                                         // 4
    "\n"                                          // 5
    "if\n"                                        // 6
    "value\n"                                     // 7
    "a\n"                                         // 8
    "equals\n"                                    // 9
    "value\n"                                     // 10
    "A\n"                                         // 11
    "display\n"                                   // 12
    "same\n"                                      // 13
    "enddisplay\n"                                // 14
    "endif\n"                                     // 15
    "a label:\n"                                  // 16
    "doend\n"                                     // 17
    "if\n"                                        // 18
    "value\n"                                     // 19
    "a\n"                                         // 20
    "equals\n"                                    // 21
    "value\n"                                     // 22
    "b\n"                                         // 23
    "display\n"                                   // 24
    "never\n"                                     // 25
    "enddisplay\n"                                // 26
    "endif\n"                                     // 27
    "endprogram\n";                               // 28

// A run of script in a folder of its own, into memory, taken a step at a time.
struct SteppedRun {
    explicit SteppedRun(const std::string& script) {
        write_file(dir.path() + "/t.TVR", script);
        options.script_arg = "t";
        options.folder = dir.path();
        options.no_clear = true;
    }
    TempDir dir;
    MemorySink sink;
    MemoryKeyboard keys;
    Platform entry{sink, keys};
    RunOptions options;
    Interpreter run;
};

struct Stop {
    int64_t line;
    std::vector<OpenLoop> loops;
    ConditionOutcome condition;
};

TEST(Step, ShowsEachCommandItsLoopsAndConditions) {
    SteppedRun stepped(stepped_script);
    Interpreter& run = stepped.run;
    const MemorySink& sink = stepped.sink;
    ASSERT_TRUE(run.begin(stepped.entry, stepped.options));

    using C = ConditionOutcome;
    const Stop expected[] = {
        {3, {}, C::none},         // do
        {6, {{3, 2}}, C::none},   // if, first pass
        {12, {{3, 2}}, C::held},  // display
        {17, {{3, 2}}, C::held},  // doend: endif and the label are no commands
        {6, {{3, 1}}, C::held},   // if, second pass
        {12, {{3, 1}}, C::held},  // display
        {17, {{3, 1}}, C::held},  // doend
        {18, {}, C::held},        // if, after the loop
        {28, {}, C::failed},      // endprogram: the display passed over
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        const RunStop& stop = run.where();
        EXPECT_EQ(stop.end, RunEnd::running);
        EXPECT_EQ(stop.line, expected[i].line);
        EXPECT_EQ(stop.loops, expected[i].loops);
        EXPECT_EQ(stop.last_condition, expected[i].condition);
        const bool more = run.step();
        EXPECT_EQ(more, i + 1 < std::size(expected));
    }
    const RunStop& end = run.where();
    EXPECT_EQ(end.end, RunEnd::completed);
    EXPECT_EQ(end.line, 28);  // the last command run
    EXPECT_TRUE(end.loops.empty());
    EXPECT_FALSE(run.step());
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(sink.text.find("same\nsame\n"), std::string::npos);
    EXPECT_EQ(sink.text.find("never"), std::string::npos);
}

TEST(Step, StepsGiveWhatARunGives) {
    SteppedRun whole(stepped_script);
    const int whole_status = whole.run.run(whole.entry, whole.options);

    SteppedRun stepped(stepped_script);
    int steps = 0;
    if (stepped.run.begin(stepped.entry, stepped.options)) {
        while (stepped.run.step()) ++steps;
    }
    EXPECT_EQ(stepped.run.finish(), whole_status);
    EXPECT_EQ(stepped.sink.text, whole.sink.text);
    EXPECT_EQ(steps, 8);
}

struct EndCase {
    const char* name;
    const char* script;
    RunEnd end;
    int64_t line;
    const char* failure;  // the start of the message
    int status;
};

TEST(Step, TellsHowTheRunEnded) {
    const EndCase cases[] = {
        {"a failed command", "beginprogram\ndisplay\nx\nenddisplay\ngoto\nnowhere:\nendprogram\n",
         RunEnd::failed, 5, "LABEL", 1},
        {"the script's end", "beginprogram\ndisplay\nx\nenddisplay\n", RunEnd::failed, 2, "", 1},
        {"endprogram", "beginprogram\ndisplay\nx\nenddisplay\nendprogram\n", RunEnd::completed, 5,
         "", 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedRun stepped(c.script);
        Interpreter& run = stepped.run;
        ASSERT_TRUE(run.begin(stepped.entry, stepped.options));
        EXPECT_EQ(run.where().line, 2);
        while (run.step()) run.where();
        const RunStop& stop = run.where();
        EXPECT_EQ(stop.end, c.end);
        EXPECT_EQ(stop.line, c.line);
        EXPECT_EQ(stop.failure.rfind(c.failure, 0), 0u) << stop.failure;
        if (c.end == RunEnd::failed) {
            EXPECT_NE(stepped.sink.text.find(stop.failure), std::string::npos);
        }
        EXPECT_EQ(run.finish(), c.status);
    }
}

// A held failure: the step that fails leaves the run at the failing command with the message
// not yet shown; the next step shows it once and ends the run as a plain run ends.
TEST(Step, AHeldFailureWaitsForTheNextStep) {
    SteppedRun stepped("beginprogram\ndisplay\nx\nenddisplay\ngoto\nnowhere:\nendprogram\n");
    Interpreter& run = stepped.run;
    run.hold_failures(true);
    ASSERT_TRUE(run.begin(stepped.entry, stepped.options));
    EXPECT_TRUE(run.step());  // display
    EXPECT_EQ(run.where().line, 5);
    run.step();  // the goto fails
    const RunStop held = run.where();
    EXPECT_EQ(held.end, RunEnd::running);
    EXPECT_EQ(held.line, 5);
    EXPECT_EQ(held.failure_ahead.rfind("LABEL", 0), 0u) << held.failure_ahead;
    EXPECT_EQ(stepped.sink.text.find("LABEL"), std::string::npos);
    EXPECT_FALSE(run.step());
    const RunStop& ended = run.where();
    EXPECT_EQ(ended.end, RunEnd::failed);
    EXPECT_EQ(ended.line, 5);
    EXPECT_TRUE(ended.failure_ahead.empty());
    EXPECT_EQ(stepped.sink.text.find(held.failure_ahead), stepped.sink.text.rfind("LABEL"));
    EXPECT_EQ(run.finish(), 1);
}

TEST(Step, ARunFinishedBeforeItsEndStopsThere) {
    SteppedRun stepped(
        "beginprogram\nvariable\nv\nkept\nendvariable\ndisplay\nx\nenddisplay\nendprogram\n");
    Interpreter& run = stepped.run;
    ASSERT_TRUE(run.begin(stepped.entry, stepped.options));
    EXPECT_TRUE(run.step());
    EXPECT_EQ(run.finish(), 0);
    EXPECT_EQ(run.where().end, RunEnd::stopped);
    // No end-of-run deletion, and nothing after the step shown.
    EXPECT_EQ(file_contents(stepped.dir.path() + "/v.var"), "kept\r\n");
    EXPECT_EQ(stepped.sink.text.find("x\n"), std::string::npos);
}

// Two runs alive at once, stepped in turn, each into its own sink with its own folder and code
// page: what each shows is what it shows alone.
TEST(Step, TwoRunsSteppedInTurnKeepTheirOwn) {
    SteppedRun first(stepped_script);
    SteppedRun second(
        "beginprogram\nvariable\nv\nsecond\nendvariable\nviewvariable\nv\n"
        "display\nthe end\nenddisplay\nendprogram\n");
    second.options.codepage = "cp437";
    second.options.keep_files = true;
    ASSERT_TRUE(first.run.begin(first.entry, first.options));
    ASSERT_TRUE(second.run.begin(second.entry, second.options));
    bool first_on = true;
    bool second_on = true;
    while (first_on || second_on) {
        if (first_on) first_on = first.run.step();
        if (second_on) second_on = second.run.step();
    }
    EXPECT_EQ(first.run.finish(), 0);
    EXPECT_EQ(second.run.finish(), 0);
    EXPECT_NE(first.sink.text.find("same\nsame\n"), std::string::npos);
    EXPECT_EQ(first.sink.text.find("second"), std::string::npos);
    EXPECT_NE(second.sink.text.find("second\nthe end\n"), std::string::npos);
    EXPECT_EQ(second.sink.text.find("same"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(first.dir.path() + "/v.var"));
    EXPECT_EQ(file_contents(second.dir.path() + "/v.var"), "second\r\n");
}

}  // namespace

namespace {

// A run kept between two steps can be looked at (a debugger shows its value files): the
// literal files hold the literals of the last if, though a plain run keeps them in memory.
TEST(Step, LiteralFilesAreCurrentBetweenSteps) {
    SteppedRun stepped(
        "beginprogram\n"
        "if\nvalue\nfirst\nequals\nvalue\none\nendif\n"
        "if\nvalue\nsecond\nequals\nvalue\ntwo\nendif\n"
        "if\nvalue\nthird\nequals\nvalue\nthree\nendif\n"
        "endprogram\n");
    Interpreter& run = stepped.run;
    ASSERT_TRUE(run.begin(stepped.entry, stepped.options));
    const std::string folder = stepped.dir.path() + "/";
    const std::pair<const char*, const char*> after[] = {
        {"first\r\n", "one\r\n"}, {"second\r\n", "two\r\n"}, {"third\r\n", "three\r\n"}};
    for (const auto& [first, second] : after) {
        run.step();
        run.where();
        EXPECT_EQ(file_contents(folder + "v0000001.var"), first);
        EXPECT_EQ(file_contents(folder + "v0000002.var"), second);
    }
    EXPECT_EQ(run.finish(), 0);
}

}  // namespace
