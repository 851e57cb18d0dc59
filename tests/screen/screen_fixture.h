#pragma once
// A run on the test provider with the screen and keyboard set up as start-up leaves them.

#include <gtest/gtest.h>

#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "test_platform.h"

namespace kova::test {

class ScreenKitTest : public ::testing::Test {
  protected:
    explicit ScreenKitTest(BiosVideo::Settings settings = {})
        : test_platform(settings), platform(test_platform.platform()), kova(platform) {
        init_video(kova);
        init_keyboard(kova);
    }

    BiosVideo& video() { return test_platform.video; }
    ScriptedKeyboard& keyboard() { return test_platform.keyboard; }
    int bells() const { return test_platform.display.bells; }

    TestPlatform test_platform;
    Platform platform;
    Kova kova;
};

}  // namespace kova::test
