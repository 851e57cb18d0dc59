#pragma once
// The scratch line `text_line`, shared by every screen: formatted lines are built into it just
// before they are written. Its content lives only until the next line is built.

#include <string>

namespace kova {

struct Screen;

// Formats like printf into screen.text_line and returns it.
const std::string& format_text_line(Screen& screen, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace kova
