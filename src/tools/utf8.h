#pragma once
// Reading UTF-8 one code point at a time.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kova::tool {

// The code point that begins at `at`, moving `at` behind it; nullopt, with `at` unchanged, for
// a byte sequence that is not valid UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at);

}  // namespace kova::tool
