#pragma once
// A fresh run on the test provider with the screen and keyboard set up, for the archive files
// that the tests put into its DOS.

#include <gtest/gtest.h>

#include <string>

#include "run/archive_state.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "tests/platform/test_platform.h"

namespace kova::test {

class ArchiveRunTest : public ::testing::Test {
  protected:
    ArchiveRunTest() : platform(test_platform.platform()), kova(platform) {
        init_video(kova.screen);
        init_keyboard(kova.screen);
    }

    TestDos& dos() { return test_platform.dos; }
    ScriptedKeyboard& keyboard() { return test_platform.keyboard; }
    const ArchiveHeader& data_header() const { return kova.archive.data_header; }
    bool shows(int row, int column, const std::string& text) const {
        return screen_text(test_platform.video, row, column, static_cast<int>(text.size())) == text;
    }

    TestPlatform test_platform;
    Platform platform;
    Kova kova;
};

}  // namespace kova::test
