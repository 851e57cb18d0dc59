#include "ui/label_printing.h"

#include <gtest/gtest.h>

#include <string>

#include "run/kova.h"
#include "tests/platform/test_platform.h"

namespace kova {
namespace {

class LabelPrintingTest : public ::testing::Test {
  protected:
    std::string printed() const {
        return std::string(test_.printer.received.begin(), test_.printer.received.end());
    }
    static std::string line_ends(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "\r\n";
        }
        return text;
    }

    test::TestPlatform test_;
    Platform platform_ = test_.platform();
    Kova kova_{platform_};
};

TEST_F(LabelPrintingTest, FillsEveryLabelToEightLineEndsAndEndsItWithOneMore) {
    const std::string ten_lines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"empty", "", line_ends(9)},
        {"no line end", "abc", "abc" + line_ends(9)},
        {"three lines", "one\ntwo\nthree\n", "one\r\ntwo\r\nthree\r\n" + line_ends(6)},
        {"ten lines", ten_lines,
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n" + line_ends(1)},
        {"stops at the NUL", std::string("ab\0cd\n", 6), "ab" + line_ends(9)},
        {"CR printed as it is", "a\rb", "a\rb" + line_ends(9)},
    };
    for (const Case& c : cases) {
        test_.printer.received.clear();
        print_label(kova_, c.text);
        EXPECT_EQ(printed(), c.expected) << c.name;
    }
    EXPECT_EQ(test_.printer.opens, 6);
    EXPECT_EQ(test_.printer.closes, 6);
    EXPECT_EQ(test_.display.bells, 0);
}

TEST_F(LabelPrintingTest, OnlyBeepsWhenThePrinterIsNotReadyOrCannotBeOpened) {
    struct Case {
        uint8_t status;
        bool opens;
    } cases[] = {
        {0xD0, true},   // ready but acknowledging
        {0x10, true},   // busy
        {0xB0, true},   // out of paper
        {0x98, true},   // I/O error
        {0x00, true},   // no printer
        {0x90, false},  // ready, but the device cannot be opened
    };
    int bells = 0;
    for (const Case& c : cases) {
        test_.printer.status_byte = c.status;
        test_.printer.device_opens = c.opens;
        print_label(kova_, "abc\n");
        EXPECT_EQ(test_.display.bells, ++bells) << std::hex << int{c.status};
    }
    EXPECT_TRUE(test_.printer.received.empty());
    EXPECT_EQ(test_.printer.opens, 0);
}

}  // namespace
}  // namespace kova
