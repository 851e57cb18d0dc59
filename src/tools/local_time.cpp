#include "tools/local_time.h"

#include <ctime>

namespace kova::tool {

std::string local_time_now(bool seconds) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(text, sizeof text, seconds ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M", &local);
    }
    return text;
}

}  // namespace kova::tool
