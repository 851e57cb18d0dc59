#include "platform/linux/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos_names.h"

namespace kova::linux_provider {
namespace {

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool is_regular_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> sorted_entries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool has_wildcard(std::string_view part) {
    return part.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::optional<std::string> resolve_dos_path(std::string_view dos_path) {
    std::string path = to_slash_path(dos_path);
    if (path.empty()) {
        return ".";
    }
    if (exists(path)) {
        return path;
    }
    std::string resolved = path.front() == '/' ? "/" : "";
    std::size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;  // doubled or trailing separator
        }
        std::string exact = joined(resolved, part);
        if (part == "." || part == ".." || exists(exact)) {
            resolved = exact;
            continue;
        }
        if (has_wildcard(part)) {
            return std::nullopt;  // DOS opens no name with wildcards
        }
        // Without wildcards a DOS match is an equality without regard to case.
        std::vector<std::string> entries = sorted_entries(resolved);
        auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
            return dos_name_matches(part, entry);
        });
        if (found == entries.end()) {
            return std::nullopt;
        }
        resolved = joined(resolved, *found);
    }
    return resolved;
}

std::vector<std::string> matching_files(const std::string& directory, std::string_view pattern) {
    std::vector<std::string> matches;
    for (std::string& name : sorted_entries(directory)) {
        if (dos_name_matches(pattern, name) && is_regular_file(joined(directory, name))) {
            matches.push_back(std::move(name));
        }
    }
    return matches;
}

}  // namespace kova::linux_provider
