#pragma once
// Code page 437, the character set of the PC's text screen, as Unicode: what each of the 256
// characters looks like when the screen shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

// The Unicode character that shows `character` as the PC's screen does. 00h is U+0000 (a cell
// that shows nothing); 01h to 1Fh and 7Fh are their screen glyphs (☺, ♥, ⌂, ...); 20h to 7Eh
// are ASCII. Every character has its own code point.
char32_t cp437_to_unicode(uint8_t character);

// The character of code page 437 that shows as `code`, the inverse of cp437_to_unicode;
// nullopt when code page 437 has none.
std::optional<uint8_t> unicode_to_cp437(char32_t code);

// `text` (code page 437) in UTF-8, 00h shown as a blank.
std::string cp437_to_utf8(std::string_view text);

}  // namespace kova
