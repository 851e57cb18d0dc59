#include "tools/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kova::tool {
namespace {

Status errno_failure(const std::string& path, const char* doing) {
    return Status::failure(exit_file_error, path + ": " + doing + ": " + std::strerror(errno));
}

// Writes all of `bytes` to `fd`, retrying short writes.
bool write_all(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

Status read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno_failure(path, "cannot open");
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        return Status::failure(exit_file_error,
                               path + (directory ? ": is a directory" : ": not a regular file"));
    }
    // Straight into `bytes`, which keeps its capacity (and needs no zeroing) when it is read into
    // again. One byte more than the size leaves room for the read that finds the end; a file that
    // grows meanwhile is read to its end.
    std::size_t size = 0;
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    for (;;) {
        if (size == bytes.size()) {
            bytes.resize(size * 2);
        }
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Status failure = errno_failure(path, "cannot read");
            ::close(fd);
            return failure;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    ::close(fd);
    return Status::good();
}

Status write_whole_file(const std::string& path, std::span<const uint8_t> bytes, bool overwrite) {
    if (!overwrite && path_exists(path)) {
        return Status::failure(exit_file_error, path + ": exists already (--force replaces it)");
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return errno_failure(path, "cannot create");
    }
    // mkstemp makes the file for its owner only; give it the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const int write_errno = errno;
    written = ::close(fd) == 0 && written;
    if (!written) {
        if (write_errno != 0) {
            errno = write_errno;
        }
        Status failure = errno_failure(path, "cannot write");
        ::unlink(temporary.c_str());
        return failure;
    }
    // link() refuses to replace a file that appeared meanwhile; rename() replaces it.
    const int placed = overwrite ? ::rename(temporary.c_str(), path.c_str())
                                 : ::link(temporary.c_str(), path.c_str());
    if (placed != 0) {
        Status failure =
            errno == EEXIST
                ? Status::failure(exit_file_error, path + ": exists already (--force replaces it)")
                : errno_failure(path, "cannot create");
        ::unlink(temporary.c_str());
        return failure;
    }
    if (!overwrite) {
        ::unlink(temporary.c_str());
    }
    return Status::good();
}

Status make_directory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && is_directory(path))) {
        return Status::good();
    }
    return errno_failure(path, "cannot make the directory");
}

bool is_directory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool path_exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

Status list_files(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    if (error) {
        return Status::failure(exit_file_error,
                               directory + ": cannot read the directory: " + error.message());
    }
    for (const auto& entry : entries) {
        if (entry.is_regular_file(error)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return Status::good();
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join_path(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace kova::tool
