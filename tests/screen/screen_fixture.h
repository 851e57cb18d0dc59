#pragma once
// The screen kit on the test provider, set up as start-up leaves it: no run is needed.

#include <gtest/gtest.h>

#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"
#include "tests/platform/test_platform.h"

namespace kova::test {

class ScreenKitTest : public ::testing::Test {
  protected:
    explicit ScreenKitTest(BiosVideo::Settings settings = {})
        : test_platform(settings), screen(test_platform.video, test_platform.keyboard) {
        init_video(screen);
        init_keyboard(screen);
    }

    BiosVideo& video() { return test_platform.video; }
    ScriptedKeyboard& keyboard() { return test_platform.keyboard; }
    int bells() const { return test_platform.display.bells; }

    TestPlatform test_platform;
    Screen screen;
};

}  // namespace kova::test
