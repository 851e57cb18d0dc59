#include "platform/linux/key_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/key_codes.h"

namespace kova::linux_provider {
namespace {

// Every key the bytes stand for, with the wait for the rest run out at the end. The tests run
// in the C locale, in which no byte with the high bit set is a character.
std::vector<uint16_t> keys_of(bool utf8, const std::string& bytes) {
    KeyByteReader reader(utf8);
    std::vector<uint16_t> keys;
    for (char byte : bytes) {
        reader.take(static_cast<uint8_t>(byte), keys);
    }
    reader.time_out(keys);
    return keys;
}

constexpr uint16_t unknown = bios_unknown_key;
constexpr uint16_t alt_i = 0x1700;
constexpr uint16_t key_a = 0x1E41;

struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> utf8;    // in a UTF-8 locale
    std::vector<uint16_t> single;  // in the C locale
};

TEST(KeyByteReader, BytesTheLocaleCannotDecode) {
    const Case cases[] = {
        // xterm's Alt-i with eight-bit input; cut short in UTF-8.
        {"E9h", "\xe9", {unknown}, {alt_i}},
        {"FFh three times",
         "\xff\xff\xff",
         {unknown, unknown, unknown},
         {unknown, unknown, unknown}},
        // The byte that breaks a sequence off is read as itself.
        {"E9h A",
         "\xe9"
         "A",
         {unknown, key_a},
         {alt_i, key_a}},
        {"E9h Esc", "\xe9\x1b", {unknown, bios_esc}, {alt_i, bios_esc}},
        {"E2h 82h A",
         "\xe2\x82"
         "A",
         {unknown, key_a},
         {0x3000, unknown, key_a}},
        // é: code page 437's 82h in UTF-8; Alt-C and a byte whose low bits are no letter in C.
        {"C3h A9h", "\xc3\xa9", {0x0082}, {0x2E00, unknown}},
        {"a continuation byte alone",
         "\x80"
         "A",
         {unknown, key_a},
         {unknown, key_a}},
        {"an overlong slash", "\xc0\xaf", {unknown, unknown}, {unknown, unknown}},
        {"an overlong three-byte form", "\xe0\x80\xaf", {unknown}, {unknown, unknown, unknown}},
        {"a surrogate", "\xed\xa0\x80", {unknown}, {0x3200, unknown, unknown}},
        // Alt and 1: the top row's own Alt code.
        {"B1h", "\xb1", {unknown}, {0x7800}},
        // ESC and a bad byte: Esc, then the bad byte's key.
        {"Esc FFh", "\x1b\xff", {bios_esc, unknown}, {bios_esc, unknown}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_of(true, c.bytes), c.utf8) << c.name << " in UTF-8";
        EXPECT_EQ(keys_of(false, c.bytes), c.single) << c.name << " in C";
    }
}

TEST(KeyByteReader, GoodUtf8AndSequencesPassThrough) {
    // é, then keypad Enter, then the Euro sign (no character of code page 437).
    EXPECT_EQ(keys_of(true, "\xc3\xa9\x1bOM\xe2\x82\xac"),
              (std::vector<uint16_t>{0x0082, bios_enter, unknown}));
    // Alt and é: Esc, then é.
    EXPECT_EQ(keys_of(true, "\x1b\xc3\xa9"), (std::vector<uint16_t>{bios_esc, 0x0082}));
    KeyByteReader reader(true);
    std::vector<uint16_t> keys;
    reader.take(0xC3, keys);
    EXPECT_TRUE(reader.waiting()) << "half a character waits for its rest";
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace kova::linux_provider
