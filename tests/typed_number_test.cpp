/*
 * Checks how a typed line turns into a number and a result code, first with strings handed
 * straight to the parser, then with key presses played through the scripted console. An accepted
 * line gives code 0, a refused one value 0 with code 106. The console tests script the keys before
 * opening the console, then compare what was read and which keys are left.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/line_editor.h"
#include "runtime/runtime.h"
#include "tests/scenario.h"
#include "tests/scripted_device.h"

// Values must fit 16 signed bits and are refused, not wrapped: 65636 and $10064 would both wrap to
// 100. The sign precedes the $, so -$8000 passes while $8000 is too large. A blank ends the
// number, so "500 x" gives 500 but "12a" fails.
TEST(ParseTypedNumber, SignsDecimalAndHexadecimal) {
    struct Case {
        std::string line;
        int value;
        int resultCode;
    } cases[] = {
        {"500", 500, 0},
        {"$3E8", 1000, 0},
        {"$3e8", 1000, 0},
        {"$ff", 255, 0},
        {"+7", 7, 0},
        {"-100", -100, 0},
        {"-$10", -16, 0},
        {"0000000000000000001", 1, 0},
        {"32767", 32767, 0},
        {"-32768", -32768, 0},
        {"$7FFF", 32767, 0},
        {"-$8000", -32768, 0},
        {"500 x", 500, 0},
        {"   1200", 1200, 0},
        {"\t\t2000\tfast", 2000, 0},
        {"\x01 42\x1F", 42, 0},
        {"1OOO", 0, 106},
        {"12a", 0, 106},
        {"$", 0, 106},
        {"-", 0, 106},
        {"+", 0, 106},
        {"+-5", 0, 106},
        {"$-5", 0, 106},
        {"$G", 0, 106},
        {"3E8", 0, 106},
        {"1,000", 0, 106},
        {"x 500", 0, 106},
        {"32768", 0, 106},
        {"-32769", 0, 106},
        {"65636", 0, 106},
        {"$8000", 0, 106},
        {"$FFFF", 0, 106},
        {"$10064", 0, 106},
        {"99999999999999999999", 0, 106},
        {"\xB2"
         "5",
         0, 106},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a parser that never sets it fails.
        // Refused lines also count as not empty.
        bool empty = true;
        TypedNumber n = ParseTypedNumber(c.line, &empty);
        EXPECT_EQ(n.value, c.value) << c.line;
        EXPECT_EQ(n.resultCode, c.resultCode) << c.line;
        EXPECT_FALSE(empty) << c.line;
    }
}

TEST(ParseTypedNumber, ALineOfBlanksAndControlsIsEmpty) {
    // The length 4 is needed because the text begins with a NUL, which would otherwise end it at
    // once.
    for (std::string line :
         {std::string(), std::string(" "), std::string("\t \t"), std::string("\0\r\x1A ", 4)}) {
        bool empty = false;
        ParseTypedNumber(line, &empty);
        EXPECT_TRUE(empty) << line.size();
    }
}

TEST(ReadTypedNumber, ReadsTypedLinesUntilOneHoldsMoreThanBlanks) {
    struct Case {
        std::string keys;
        int value;
        int resultCode;
    } cases[] = {
        {"1200\r", 1200, 0},
        {"$3E8\r", 1000, 0},
        {"1OOO\r", 0, 106},
        {"65636\r", 0, 106},
        {"12x\b\b3\r", 13, 0},
        {"\r7\r", 7, 0}, // Enter alone: the next line is read
        {"   \t\r\r-5 and more\r", -5, 0},
    };
    for (const Case& c : cases) {
        ScriptDevice(TypedKeys(c.keys));
        OpenConsole();
        TypedNumber n = ReadTypedNumber();
        CloseConsole();
        EXPECT_EQ(n.value, c.value) << c.keys;
        EXPECT_EQ(n.resultCode, c.resultCode) << c.keys;
        // No key may be left over, so reading went on through the last Enter.
        EXPECT_TRUE(UnreadScriptedKeys().empty()) << c.keys;
    }
}

TEST(ReadTypedNumber, EnterAloneWaitsForAnotherLine) {
    ScriptDevice(TypedKeys("\r  \r"));
    OpenConsole();
    // Both lines are blank, so a third is asked for and the script runs out.
    EXPECT_THROW(ReadTypedNumber(), ScriptExhausted);
    CloseConsole();
    EXPECT_EQ(ConsoleScreen().cursorRow, 3); // each line's end was echoed
}
