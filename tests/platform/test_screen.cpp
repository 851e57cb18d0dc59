#include "test_screen.h"

namespace kova::test {

std::string screen_text(const BiosVideo& video, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text.push_back(static_cast<char>(video.character_at(row, column + i)));
    }
    return text;
}

}  // namespace kova::test
