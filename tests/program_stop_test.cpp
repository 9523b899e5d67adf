/*
 * Checks how the program ends: the wording of a runtime error's report, the exit code, the text on
 * standard output and the closing of the console. StopWith scripts the keys, opens a console and
 * turns the ProgramStop that is thrown into an exit code with the captured output; the tests then
 * look at the scripted device's recording. The places to report come from functions numbered by
 * #line, which stand last because the directive renumbers whatever follows it.
 */
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "console/console.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/scripted_device.h"
#include "tests/standard_output_capture.h"

// Places in other files of the program, made with #line at the end of this file.
std::source_location PlaceInMainSequence();
// A #line directive numbers the line right after it, so each definition must stay directly below
// its own; anything put between them would shift the line number in the expected report.
std::source_location PlaceInLoader();
std::source_location PlaceInTypedNumber();
std::source_location PlaceInTextFile();
// Its path ends in the same letters as the loader's, "pacing/paced_loader.cpp", but the folder is
// `mypacing`; it must get module 0000, not 0002.
std::source_location PlaceInAnotherLoader();
std::source_location PlaceInUnknownFile();

TEST(RuntimeErrorReport, CodeModuleAndLineWithLeadingZeros) {
    struct Case {
        int code;
        std::source_location place;
        std::string report;
    } cases[] = {
        {203, PlaceInLoader(), "Runtime error 203 at 0002:00A7."},
        {5, PlaceInMainSequence(), "Runtime error 005 at 0001:0001."},
        {21, PlaceInTypedNumber(), "Runtime error 021 at 0008:BEEF."},
        {100, PlaceInTextFile(), "Runtime error 100 at 0007:0ABC."},
        {2, PlaceInAnotherLoader(), "Runtime error 002 at 0000:0010."},
        {2, PlaceInUnknownFile(), "Runtime error 002 at 0000:0020."},
    };
    for (const Case& c : cases) EXPECT_EQ(RuntimeErrorReport(c.code, c.place), c.report);
}

namespace {

struct Stop {
    // Stays -1 when `stop` returns without throwing ProgramStop.
    int exitCode = -1;
    std::string standardOutput;
};

// Runs `stop` on an open console with these keys scripted, and gives how it
// ended the program.
template <typename Run> Stop StopWith(std::vector<ScriptedKey> keys, Run stop) {
    ScriptDevice(std::move(keys));
    OpenConsole();
    WriteText("on the screen");
    Stop result;
    // The exception is caught inside the captured run, so the capture ends normally and its text
    // is still handed back.
    result.standardOutput = CaptureStandardOutput([&] {
        try {
            stop();
        } catch (const ProgramStop& s) {
            result.exitCode = s.exitCode;
        }
    });
    return result;
}

} // namespace

TEST(StopOnRuntimeError, ClosesTheConsoleAndReportsOnStandardOutput) {
    // Will hold the line of the StopOnRuntimeError call, which must stay directly below the
    // assignment that uses __LINE__ + 1.
    int line = 0;
    Stop s = StopWith({}, [&] {
        line = __LINE__ + 1;
        StopOnRuntimeError(203);
    });
    EXPECT_EQ(s.exitCode, 203);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Runtime error 203 at 0000:%04X.\r\n", line);
    EXPECT_EQ(s.standardOutput, expected);
    const DeviceRecording& r = ScriptedRecording();
    EXPECT_TRUE(r.closed);
    ASSERT_FALSE(r.frames.empty()); // the screen was shown before the device was given back
    EXPECT_EQ(TextAt(r.frames.back().screen, 1, 1, 13), "on the screen");
}

TEST(StopProgram, ClosesTheConsoleAndWritesNothing) {
    Stop s = StopWith({}, [] { StopProgram(0); });
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.standardOutput, "");
    EXPECT_TRUE(ScriptedRecording().closed);
}

TEST(StopProgram, APendingBreakWinsWithExitCode255AndNoReport) {
    for (bool runtimeError : {false, true}) {
        // The break comes in during a delay, which does not act on it.
        Stop s = StopWith({Key(kScriptedBreak, 5), Key('x', 5)}, [&] {
            DelayMs(10);
            // In the second round this call throws, so the StopProgram after it is not reached.
            // Without the break it would give exit code 5 and a report.
            if (runtimeError) StopOnRuntimeError(5);
            StopProgram(0);
        });
        EXPECT_EQ(s.exitCode, 255) << runtimeError;
        EXPECT_EQ(s.standardOutput, "") << runtimeError;
        EXPECT_EQ(ScriptedRecording().belowScreen, "^C\r\n") << runtimeError;
        EXPECT_TRUE(UnreadScriptedKeys().empty()) << runtimeError; // the queue was emptied
        EXPECT_TRUE(ScriptedRecording().closed) << runtimeError;
    }
}

// clang-format off
#line 1 "/home/build/kelvarin/app/main_sequence.cpp"
std::source_location PlaceInMainSequence() { return std::source_location::current(); }
#line 167 "/home/build/kelvarin/pacing/paced_loader.cpp"
std::source_location PlaceInLoader() { return std::source_location::current(); }
#line 48879 "runtime/typed_number.cpp"
std::source_location PlaceInTypedNumber() { return std::source_location::current(); }
#line 2748 "../runtime/text_file.cpp"
std::source_location PlaceInTextFile() { return std::source_location::current(); }
#line 16 "/home/build/kelvarin/mypacing/paced_loader.cpp"
std::source_location PlaceInAnotherLoader() { return std::source_location::current(); }
#line 32 "/home/build/kelvarin/tests/runtime_error_report_test.cpp"
std::source_location PlaceInUnknownFile() { return std::source_location::current(); }
// clang-format on
