#include "platform/linux/key_codes.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace kova::linux_provider {
namespace {

TEST(KeyCodesTest, TerminalKeysBecomeEnhancedBiosKeyCodes) {
    struct Case {
        bool function_key;
        uint32_t key;
        uint16_t code;
    };
    const Case cases[] = {
        {false, '\r', 0x1C0D},  // Enter
        {false, 0x1B, 0x011B},  // Esc
        {false, 0x03, 0x2E03},  // Ctrl-C
        {false, 'a', 0x1E61},
        {false, 'A', 0x1E41},
        {false, 'b', 0x3062},
        {false, 'B', 0x3042},
        {false, 'z', 0x2C7A},
        {false, '1', 0x0231},
        {false, '0', 0x0B30},
        {false, ' ', 0x3920},
        {false, '/', 0x352F},
        {false, 0x7F, 0x0E08},  // Backspace as most terminals send it
        {false, '\t', 0x0F09},
        {true, KEY_F(1), 0x3B00},
        {true, KEY_F(5), 0x3F00},  // print label
        {true, KEY_F(9), 0x4300},  // DOS shell
        {true, KEY_F(10), 0x4400},
        {true, KEY_UP, 0x48E0},  // cursor block: E0h as character
        {true, KEY_DOWN, 0x50E0},
        {true, KEY_PPAGE, 0x49E0},
        {true, KEY_NPAGE, 0x51E0},
        {true, KEY_LEFT, 0x4BE0},
        {true, KEY_RIGHT, 0x4DE0},
        {true, KEY_HOME, 0x47E0},
        {true, KEY_END, 0x4FE0},
        {true, KEY_IC, 0x52E0},
        {true, KEY_DC, 0x53E0},
        {true, KEY_ENTER, 0xE00D},  // the keypad's Enter
        {true, KEY_BACKSPACE, 0x0E08},
    };
    for (const Case& c : cases) {
        std::optional<uint16_t> code = bios_key_code(c.function_key, c.key);
        ASSERT_TRUE(code.has_value()) << c.key;
        EXPECT_EQ(*code, c.code) << std::hex << c.key;
    }
}

TEST(KeyCodesTest, KeysWithoutPcCodeGiveNothing) {
    EXPECT_FALSE(bios_key_code(false, U'é'));
    EXPECT_FALSE(bios_key_code(false, 0x1C));
    EXPECT_FALSE(bios_key_code(true, KEY_MOUSE));
    EXPECT_FALSE(bios_key_code(true, KEY_RESIZE));
}

TEST(KeyCodesTest, EveryCtrlLetterKeepsItsLettersScanCode) {
    for (uint32_t c = 1; c <= 26; ++c) {
        if (c == 8 || c == 9 || c == 10 || c == 13) {
            continue;  // Backspace, Tab, Ctrl-Enter, Enter
        }
        std::optional<uint16_t> control = bios_key_code(false, c);
        std::optional<uint16_t> letter = bios_key_code(false, 'a' + c - 1);
        ASSERT_TRUE(control && letter);
        EXPECT_EQ(*control >> 8, *letter >> 8);
        EXPECT_EQ(*control & 0xFF, c);
    }
}

}  // namespace
}  // namespace kova::linux_provider
