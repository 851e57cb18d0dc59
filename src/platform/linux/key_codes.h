#pragma once
// Terminal keys as the BIOS key codes of an enhanced keyboard: scan code in the high byte,
// character in the low byte; the cursor block with E0h as character.

#include <cstdint>
#include <optional>

namespace kova::linux_provider {

constexpr uint16_t bios_enter = 0x1C0D;
constexpr uint16_t bios_esc = 0x011B;

// The key code of what curses reported: with `function_key` true, a KEY_ code (KEY_UP, KEY_F(5)),
// otherwise a character. nullopt for what the PC keyboard has no key for (characters outside
// ASCII, keys such as KEY_MOUSE).
std::optional<uint16_t> bios_key_code(bool function_key, uint32_t key);

}  // namespace kova::linux_provider
