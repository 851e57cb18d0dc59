#pragma once
// Text from outside (file names, header texts, arguments) made safe to show on a terminal.

#include <string>
#include <string_view>

namespace kova::tool {

// `text` with every control character written as an escape (\n, \t, \e, \xNN, \u0085) and
// every byte that is not valid UTF-8 as \xNN, and a backslash doubled, so that a crafted name
// can neither send escape sequences to the terminal nor break a line in two. Printable UTF-8
// stays as it is.
std::string shown(std::string_view text);

}  // namespace kova::tool
