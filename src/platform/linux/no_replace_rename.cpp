#include "platform/linux/no_replace_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kova::linux_provider {
namespace {

// Names tried before giving up: a stack holds a few hundred diskettes at most.
constexpr int most_candidates = 1000;

// One attempt at `to`: 0 renamed, EEXIST taken, another errno for a failure. A file system
// that cannot rename without replacing gets a new link and loses the old one instead.
int rename_to(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    unlink(from.c_str());
    return 0;
}

}  // namespace

std::optional<std::string> rename_without_replacing(const std::string& from,
                                                    const FileIdentity& identity,
                                                    const std::string& directory,
                                                    const std::string& base,
                                                    const std::string& extension) {
    struct stat info {};
    if (lstat(from.c_str(), &info) != 0 || FileIdentity{info.st_dev, info.st_ino} != identity) {
        return std::nullopt;
    }
    for (int candidate = 1; candidate <= most_candidates; ++candidate) {
        std::string to = directory + "/" + base;
        if (candidate > 1) {
            to += '-';
            to += std::to_string(candidate);
        }
        to += extension;
        if (to == from) {
            return to;
        }
        int error = rename_to(from, to);
        if (error == 0) {
            return to;
        }
        if (error != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace kova::linux_provider
