#pragma once
// Whole runs of the program on the test provider, with helpers to lay out archive sets and to
// read the screen back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/program.h"
#include "tests/platform/test_platform.h"

namespace kova::test {

class FrameTest : public ::testing::Test {
  protected:
    explicit FrameTest(BiosVideo::Settings settings = {}) : test_platform(settings) {}

    TestDos& dos() { return test_platform.dos; }
    ScriptedKeyboard& keyboard() { return test_platform.keyboard; }
    BiosVideo& video() { return test_platform.video; }

    // Runs the program to its end with these arguments; its exit code.
    int run(const std::vector<std::string>& arguments = {}) {
        Platform platform = test_platform.platform();
        return run_program(platform, arguments);
    }

    // NAME._01 to NAME._nn, each holding the header of its diskette of `count`.
    void add_set(const std::string& name, uint8_t count) {
        for (unsigned number = 1; number <= count; ++number) {
            add_member(name, number, count);
        }
    }
    void add_member(const std::string& name, unsigned number, uint8_t count) {
        dos().add_file(archive_name(name, number),
                       header_only_archive(static_cast<uint8_t>(number), count));
    }
    static std::string archive_name(const std::string& name, unsigned number) {
        char extension[8];
        std::snprintf(extension, sizeof extension, "._%02X", number);
        return name + extension;
    }

    bool shows(int row, int column, const std::string& text) const {
        return screen_text(test_platform.video, row, column, static_cast<int>(text.size())) == text;
    }
    // A whole row with its trailing blanks cut off.
    std::string row_text(int row) const {
        std::string text = screen_text(test_platform.video, row, 0, text_cols);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    TestPlatform test_platform;
};

}  // namespace kova::test
