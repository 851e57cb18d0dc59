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

// Errors by which a file system says it has no such rename.
bool rename_unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM;
}

}  // namespace

int rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (!rename_unsupported(errno)) {
        return errno;
    }
    int placeholder = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) {
        return errno;
    }
    close(placeholder);
    if (rename(from.c_str(), to.c_str()) != 0) {
        int error = errno;
        unlink(to.c_str());
        return error;
    }
    return 0;
}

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
        int error = rename_no_replace(from, to);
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
