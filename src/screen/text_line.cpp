#include "screen/text_line.h"

#include <cstdarg>
#include <cstdio>

#include "screen/screen_kit.h"

namespace kova {

const std::string& format_text_line(Screen& screen, const char* format, ...) {
    std::string& line = screen.text_line;
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) {
        line.clear();  // an encoding error: nothing sensible to show
    } else {
        line.resize(static_cast<std::size_t>(length));
        // vsnprintf writes the terminating NUL too; a std::string has room for it at size().
        std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    }
    va_end(arguments);
    return line;
}

}  // namespace kova
