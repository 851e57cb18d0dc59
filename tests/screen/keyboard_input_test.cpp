#include "screen/keyboard_input.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "run/frame_state.h"
#include "tests/screen/screen_fixture.h"

namespace kova {
namespace {

namespace keys = test::keys;

// Forwards to the scripted keyboard and notes which INT 16h functions are called.
class FunctionRecorder : public Keyboard {
  public:
    explicit FunctionRecorder(Keyboard& keyboard) : keyboard_(keyboard) {}
    std::vector<int> functions;

    uint8_t status_flags() override { return keyboard_.status_flags(); }
    uint16_t read_keystroke(bool enhanced) override {
        functions.push_back(enhanced ? 0x10 : 0x00);
        return keyboard_.read_keystroke(enhanced);
    }
    bool keystroke_waiting(bool enhanced) override {
        functions.push_back(enhanced ? 0x11 : 0x01);
        return keyboard_.keystroke_waiting(enhanced);
    }

  private:
    Keyboard& keyboard_;
};

TEST(InitKeyboardTest, StatusBitFourChoosesTheEnhancedFunctions) {
    struct Case {
        uint8_t status;
        std::vector<int> functions;
        uint16_t up_key;
    };
    const Case cases[] = {
        {0x10, {0x11, 0x10}, keys::up},
        {0xFF, {0x11, 0x10}, keys::up},
        {0x00, {0x01, 0x00}, keys::keypad_up},
        {0xEF, {0x01, 0x00}, keys::keypad_up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        test::TestPlatform test_platform;
        test_platform.keyboard.set_status_flags(c.status);
        FunctionRecorder recorder(test_platform.keyboard);
        Screen screen(test_platform.video, recorder);
        init_keyboard(screen);
        test_platform.keyboard.type_ahead({keys::up});
        EXPECT_EQ(key_waiting(screen), 1);
        EXPECT_EQ(read_key(screen), c.up_key);
        EXPECT_EQ(recorder.functions, c.functions);
    }
}

class KeyboardInputTest : public test::ScreenKitTest {};

TEST_F(KeyboardInputTest, KeyWaitingDoesNotWaitForScriptedKeys) {
    keyboard().script({keys::enter});
    // A scripted key has not been typed yet: nothing waits, and asking does not consume it.
    EXPECT_EQ(key_waiting(screen), 0);
    EXPECT_EQ(key_waiting(screen), 0);
    EXPECT_EQ(keyboard().keys_left(), 1u);
    EXPECT_EQ(read_key(screen), keys::enter);
    EXPECT_EQ(key_waiting(screen), 0);
}

TEST_F(KeyboardInputTest, TypedAheadKeysWaitAndAreReadInOrder) {
    keyboard().type_ahead({keys::lower_a, keys::f5});
    keyboard().script({keys::esc});
    EXPECT_EQ(key_waiting(screen), 1);
    EXPECT_EQ(key_waiting(screen), 1);  // the keystroke stays in the buffer
    EXPECT_EQ(read_key(screen), keys::lower_a);
    EXPECT_EQ(read_key(screen), keys::f5);
    EXPECT_EQ(key_waiting(screen), 0);
    EXPECT_EQ(read_key(screen), keys::esc);
    EXPECT_EQ(keyboard().keys_read(), 3u);
}

TEST_F(KeyboardInputTest, FlushingTypeAheadLeavesTheScript) {
    keyboard().type_ahead({keys::enter, keys::lower_b, keys::enter});
    keyboard().script({keys::upper_a});
    while (key_waiting(screen)) {
        read_key(screen);
    }
    EXPECT_EQ(read_key(screen), keys::upper_a);
}

TEST_F(KeyboardInputTest, ActionRunsRightBeforeItsKeyArrives) {
    std::vector<int> seen;
    keyboard().script({keys::lower_x});
    keyboard().script(keys::esc, [&] {
        seen.push_back(static_cast<int>(keyboard().keys_read()));
        abort_requested = 1;
    });
    EXPECT_EQ(read_key(screen), keys::lower_x);
    EXPECT_EQ(abort_requested, 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(read_key(screen), keys::esc);
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST_F(KeyboardInputTest, ActionMayScriptFurtherKeys) {
    keyboard().script(keys::f9, [&] { keyboard().script({keys::enter}); });
    EXPECT_EQ(read_key(screen), keys::f9);
    EXPECT_EQ(read_key(screen), keys::enter);
}

TEST_F(KeyboardInputTest, ExhaustedScriptFailsTheTestInsteadOfHanging) {
    test::ScriptedKeyboard& scripted = keyboard();
    scripted.script({keys::enter});
    EXPECT_NONFATAL_FAILURE(
        {
            EXPECT_EQ(scripted.read_keystroke(true), keys::enter);
            EXPECT_THROW(scripted.read_keystroke(true), test::ScriptExhausted);
        },
        "after all 1 scripted keys");
}

}  // namespace
}  // namespace kova
