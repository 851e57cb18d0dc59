#include "platform/linux/executable_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kova::linux_provider {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_executable(std::string_view name, std::string_view path_list) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return is_executable_file(path) ? std::optional(path) : std::nullopt;
    }
    while (true) {
        std::size_t colon = path_list.find(':');
        std::string_view directory = path_list.substr(0, colon);
        std::string candidate = directory.empty()
                                    ? std::string(name)
                                    : std::string(directory) + "/" + std::string(name);
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        path_list.remove_prefix(colon + 1);
    }
}

std::string search_path() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::optional<std::string> find_executable(std::string_view name) {
    return find_executable(name, search_path());
}

}  // namespace kova::linux_provider
