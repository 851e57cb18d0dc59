#include "platform/linux/echoed_text.h"

#include <cstdio>

namespace kova::linux_provider {

std::string echoed(const std::string& text) {
    std::string result;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            result += escaped;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace kova::linux_provider
