#pragma once
// Letters without regard to case, as DOS compares names and options. Only the ASCII letters
// fold, so that the result never depends on the locale.

#include <algorithm>
#include <string>
#include <string_view>

namespace kova {

// `c` in upper case when it is an ASCII letter; any other byte as it is.
inline char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with its ASCII letters in upper case: one key for all texts that are the same ignoring
// case.
inline std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return upper_ascii(c); });
    return upper;
}

// Whether `a` and `b` hold the same characters, ASCII letters compared without regard to case.
inline bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upper_ascii(x) == upper_ascii(y); });
}

// Whether `text` begins with `prefix`, ASCII letters compared without regard to case.
inline bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           same_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace kova
