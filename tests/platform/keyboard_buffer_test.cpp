// The BIOS keyboard buffer both providers fill, through the test provider's keyboard.
#include "platform/keyboard_buffer.h"

#include <gtest/gtest.h>

#include "tests/platform/test_keyboard.h"

namespace kova {
namespace {

namespace keys = test::keys;

// The standard functions hand out the keys of an enhanced keyboard in their older form.
TEST(KeyboardBufferTest, StandardFunctionsGiveTheStandardForm) {
    struct Case {
        const char* key;
        uint16_t enhanced;
        uint16_t standard;
    };
    const Case cases[] = {
        {"Enter", keys::enter, keys::enter},
        {"keypad Enter", keys::keypad_enter, keys::enter},
        {"keypad slash", 0xE02F, 0x352F},
        {"Esc", keys::esc, keys::esc},
        {"letter", keys::lower_a, keys::lower_a},
        {"F5", keys::f5, keys::f5},
        {"Up of the cursor block", keys::up, keys::keypad_up},
        {"PgDn of the cursor block", keys::page_down, keys::keypad_page_down},
        {"keypad Up", keys::keypad_up, keys::keypad_up},
        {"character E0h typed with Alt", 0x00E0, 0x00E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        test::ScriptedKeyboard keyboard;
        keyboard.type_ahead({c.enhanced, c.enhanced});
        EXPECT_EQ(keyboard.read_keystroke(true), c.enhanced);
        EXPECT_EQ(keyboard.read_keystroke(false), c.standard);
    }
}

TEST(KeyboardBufferTest, StandardFunctionsSkipKeysOnlyTheEnhancedOnesKnow) {
    test::ScriptedKeyboard keyboard;
    keyboard.type_ahead({keys::f11, 0x8600, keys::lower_a, keys::f11});
    EXPECT_TRUE(keyboard.keystroke_waiting(false));
    EXPECT_EQ(keyboard.read_keystroke(false), keys::lower_a);
    EXPECT_FALSE(keyboard.keystroke_waiting(false));

    keyboard.type_ahead({keys::f11});
    EXPECT_TRUE(keyboard.keystroke_waiting(true));
    EXPECT_EQ(keyboard.read_keystroke(true), keys::f11);
}

}  // namespace
}  // namespace kova
