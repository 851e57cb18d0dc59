#include "platform/linux/key_sequences.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/key_codes.h"

namespace kova::linux_provider {
namespace {

// Every key `sent` stands for, with the wait for the rest of a sequence run out at the end.
std::vector<uint16_t> keys_of(const std::u32string& sent) {
    KeySequenceReader reader;
    std::vector<uint16_t> keys;
    for (char32_t character : sent) {
        reader.take(character, keys);
    }
    reader.time_out(keys);
    return keys;
}

std::u32string wide(const std::string& bytes) {
    return std::u32string(bytes.begin(), bytes.end());
}

// The key strings of a terminal type as its terminfo entry holds them: what the terminal
// sends, written down by others than this program.
class TerminfoEntry {
  public:
    explicit TerminfoEntry(const char* term) {
        int null_fd = open("/dev/null", O_WRONLY);
        int found = 0;
        if (setupterm(term, null_fd, &found) == OK) {
            terminal_ = cur_term;
        }
        close(null_fd);
    }
    ~TerminfoEntry() {
        if (terminal_ != nullptr) {
            del_curterm(terminal_);
        }
    }
    bool found() const { return terminal_ != nullptr; }
    // The capability's string; empty when the entry has none.
    std::string key(const std::string& name) const {
        set_curterm(terminal_);
        char* value = tigetstr(name.c_str());
        return value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
    }

  private:
    TERMINAL* terminal_ = nullptr;
};

struct Expected {
    std::string capability;
    uint16_t code;
};

// The keys every terminal here names alike.
std::vector<Expected> common_keys() {
    std::vector<Expected> keys = {
        {"kcuu1", 0x48E0}, {"kcud1", 0x50E0}, {"kcub1", 0x4BE0}, {"kcuf1", 0x4DE0},
        {"khome", 0x47E0}, {"kend", 0x4FE0},  {"kpp", 0x49E0},   {"knp", 0x51E0},
        {"kich1", 0x52E0}, {"kdch1", 0x53E0}, {"kbs", 0x0E08},   {"kcbt", 0x0F00},
        {"kent", 0x1C0D},  {"kf11", 0x8500},  {"kf12", 0x8600},
    };
    for (int n = 1; n <= 10; ++n) {
        keys.push_back({"kf" + std::to_string(n), static_cast<uint16_t>((0x3A + n) << 8)});
    }
    return keys;
}

// xterm's numbering: kf13 to kf24 are Shift-F1 to F12, kf25 to kf36 Ctrl, kf37 to kf48
// Ctrl-Shift (Ctrl for the PC), kf49 to kf60 Alt; kUP, kUP3, kUP5 Shift, Alt and Ctrl Up.
std::vector<Expected> xterm_keys() {
    std::vector<Expected> keys = common_keys();
    const uint8_t shift[] = {0x54, 0x5E, 0x5E, 0x68};  // F1's code in each group of twelve
    const uint8_t shift_f11[] = {0x87, 0x89, 0x89, 0x8B};
    for (int group = 0; group < 4; ++group) {
        for (int n = 1; n <= 12; ++n) {
            uint8_t scan = n <= 10 ? shift[group] + n - 1 : shift_f11[group] + n - 11;
            keys.push_back(
                {"kf" + std::to_string(12 + group * 12 + n), static_cast<uint16_t>(scan << 8)});
        }
    }
    struct Cursor {
        const char* name;
        uint16_t shift, alt, ctrl;
    };
    const Cursor cursor[] = {
        {"kUP", 0x4838, 0x9800, 0x8DE0},  {"kDN", 0x5032, 0xA000, 0x91E0},
        {"kLFT", 0x4B34, 0x9B00, 0x73E0}, {"kRIT", 0x4D36, 0x9D00, 0x74E0},
        {"kHOM", 0x4737, 0x9700, 0x77E0}, {"kEND", 0x4F31, 0x9F00, 0x75E0},
        {"kPRV", 0x4939, 0x9900, 0x84E0}, {"kNXT", 0x5133, 0xA100, 0x76E0},
        {"kIC", 0x5230, 0xA200, 0x92E0},  {"kDC", 0x532E, 0xA300, 0x93E0},
    };
    for (const Cursor& c : cursor) {
        keys.push_back({c.name, c.shift});
        keys.push_back({std::string(c.name) + "3", c.alt});
        keys.push_back({std::string(c.name) + "5", c.ctrl});
    }
    return keys;
}

// The Linux console sends Shift-F3 to Shift-F10 as F13 to F20.
std::vector<Expected> linux_keys() {
    std::vector<Expected> keys = common_keys();
    const uint8_t shifted[] = {0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D};
    for (int n = 13; n <= 20; ++n) {
        keys.push_back({"kf" + std::to_string(n), static_cast<uint16_t>(shifted[n - 13] << 8)});
    }
    keys.push_back({"kb2", 0x4C00});  // keypad 5 without Num Lock
    return keys;
}

TEST(KeySequencesTest, EveryKeyOfTheTerminalsTerminfoEntryIsItsPcKey) {
    struct Terminal {
        const char* term;
        std::vector<Expected> keys;
    };
    std::vector<Expected> vt100 = {
        {"kcuu1", 0x48E0}, {"kcud1", 0x50E0}, {"kcub1", 0x4BE0}, {"kcuf1", 0x4DE0}, {"kbs", 0x0E08},
        {"kent", 0x1C0D},  {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},
    };
    const Terminal terminals[] = {
        {"xterm-256color", xterm_keys()},
        {"tmux-256color", xterm_keys()},
        {"screen", common_keys()},
        {"linux", linux_keys()},
        {"vt100", vt100},
    };
    for (const Terminal& terminal : terminals) {
        TerminfoEntry entry(terminal.term);
        if (!entry.found()) {
            ADD_FAILURE() << "no terminfo entry for " << terminal.term;
            continue;
        }
        std::size_t compared = 0;
        for (const Expected& expected : terminal.keys) {
            std::string sent = entry.key(expected.capability);
            if (sent.empty()) {
                continue;  // a key this terminal does not have
            }
            ++compared;
            // The key and nothing else; the reader is ready for the next key at once.
            std::vector<uint16_t> keys = keys_of(wide(sent) + U"a");
            EXPECT_EQ(keys, (std::vector<uint16_t>{expected.code, 0x1E61}))
                << terminal.term << " " << expected.capability;
        }
        EXPECT_GE(compared, terminal.keys.size() * 3 / 4) << terminal.term;
    }
}

TEST(KeySequencesTest, WhatTerminalsSendBeyondTheirEntries) {
    struct Case {
        const char* what;
        std::u32string sent;
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"Esc alone", U"\x1b", {0x011B}},
        {"Esc twice", U"\x1b\x1b", {0x011B, 0x011B}},
        {"Esc, then Enter", U"\x1b\r", {0x1C00}},  // Alt-Enter, as terminals send it
        {"Alt-x", U"\x1bx", {0x2D00}},
        {"Alt-X", U"\x1bX", {0x2D00}},
        {"Alt-1",
         U"\x1b"
         U"1",
         {0x7800}},
        {"Alt-=", U"\x1b=", {0x8300}},
        {"Alt-[ cut short", U"\x1b[", {0x1A00}},
        {"Alt-O cut short", U"\x1bO", {0x1800}},
        {"keypad Enter", U"\x1bOM", {0x1C0D}},
        {"keypad 2", U"\x1bOr", {0x5032}},
        {"keypad 5", U"\x1bOu", {0x4C35}},
        {"keypad 0", U"\x1bOp", {0x5230}},
        {"keypad *", U"\x1bOj", {0x372A}},
        {"keypad /", U"\x1bOo", {0xE02F}},
        {"xterm keypad 5 without Num Lock", U"\x1b[E", {0x4C00}},
        {"Up in normal cursor mode", U"\x1b[A", {0x48E0}},
        {"Up in application mode", U"\x1bOA", {0x48E0}},
        {"Shift-F5, xterm", U"\x1b[15;2~", {0x5800}},
        {"Shift-F5, Linux console", U"\x1b[28~", {0x5800}},
        {"Ctrl-F5", U"\x1b[15;5~", {0x6200}},
        {"Alt-F5", U"\x1b[15;3~", {0x6C00}},
        {"F5, Linux console", U"\x1b[[E", {0x3F00}},
        {"F5, rxvt", U"\x1b[15~", {0x3F00}},
        {"F1, vt220", U"\x1b[11~", {0x3B00}},
        {"Shift-F1, old xterm", U"\x1bO2P", {0x5400}},
        {"Home, rxvt", U"\x1b[7~", {0x47E0}},
        {"Ctrl-Up, rxvt", U"\x1bOa", {0x8DE0}},
        {"Ctrl-PgDn", U"\x1b[6;5~", {0x76E0}},
        {"Ctrl-Alt-Up counts as Alt", U"\x1b[1;7A", {0x9800}},
        {"Meta-Up counts as Alt", U"\x1b[1;9A", {0x9800}},
        {"Ctrl-Space", std::u32string(1, U'\0'), {0x0300}},
        {"Ctrl-\\", U"\x1c", {0x2B1C}},
        {"Ctrl-]", U"\x1d", {0x1B1D}},
        {"Ctrl-C", U"\x03", {0x2E03}},
        {"Ctrl-C right after Esc is still the break key", U"\x1b\x03", {0x011B, 0x2E03}},
        {"Ctrl-C within a sequence", U"\x1b[1\x03", {0xFF00, 0x2E03}},
        {"a character of code page 437", U"é", {0x0082}},
        {"a character outside it", U"€", {0xFF00}},
        {"a function key of no PC", U"\x1b[99~", {0xFF00}},
        {"a private sequence", U"\x1b[?1;2c", {0xFF00}},
        {"a sequence too long", U"\x1b[1;2;3;4;5;6;7;8;9;10;11;12~", {0xFF00}},
        {"a sequence cut short by Esc", U"\x1b[1;5\x1b", {0xFF00, 0x011B}},
        {"a sequence cut short by a character", U"\x1b[1;5\ra", {0xFF00, 0x1C0D, 0x1E61}},
        {"an SS3 sequence cut short", U"\x1bO2", {0xFF00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_of(c.sent), c.keys) << c.what;
    }
}

TEST(KeySequencesTest, EveryPrefixOfASequenceEndsAsKeysWithoutLosingTheNext) {
    const std::u32string sequences[] = {U"\x1b[15;2~", U"\x1b[[E", U"\x1bO2P", U"\x1bOM"};
    for (const std::u32string& sequence : sequences) {
        for (std::size_t length = 1; length <= sequence.size(); ++length) {
            KeySequenceReader reader;
            std::vector<uint16_t> keys;
            for (char32_t character : sequence.substr(0, length)) {
                reader.take(character, keys);
            }
            EXPECT_EQ(reader.waiting(), length < sequence.size()) << length;
            reader.time_out(keys);
            EXPECT_FALSE(reader.waiting());
            EXPECT_EQ(keys.size(), 1u) << length;
            reader.take(U'b', keys);
            EXPECT_EQ(keys.back(), 0x3062) << length;
        }
    }
}

TEST(KeySequencesTest, CharactersAloneAreTheirKeys) {
    struct Case {
        char32_t sent;
        uint16_t code;
    };
    const Case cases[] = {
        {U'\r', 0x1C0D}, {U'\x1b', 0x011B}, {U'a', 0x1E61},  {U'A', 0x1E41},  {U'b', 0x3062},
        {U'B', 0x3042},  {U'z', 0x2C7A},    {U'1', 0x0231},  {U'0', 0x0B30},  {U' ', 0x3920},
        {U'/', 0x352F},  {0x7F, 0x0E08},    {U'\t', 0x0F09}, {U'\n', 0x1C0A}, {0x08, 0x0E08},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_of(std::u32string(1, c.sent)), std::vector<uint16_t>{c.code})
            << std::hex << static_cast<uint32_t>(c.sent);
    }
    // Ctrl and a letter keep the letter's scan code.
    for (char32_t c = 1; c <= 26; ++c) {
        if (c == 8 || c == 9 || c == 10 || c == 13) {
            continue;  // Backspace, Tab, Ctrl-Enter, Enter
        }
        EXPECT_EQ(character_key(c), (character_key(U'a' + c - 1) & 0xFF00) | c);
    }
}

}  // namespace
}  // namespace kova::linux_provider
