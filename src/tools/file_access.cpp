#include "tools/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/interruption.h"

namespace kova::tool {
namespace {

// Why a file of this kind cannot be read as an input file; "" for a regular file.
const char* kind_refused(mode_t mode) {
    if (S_ISREG(mode)) {
        return "";
    }
    if (S_ISDIR(mode)) {
        return "is a directory";
    }
    if (S_ISFIFO(mode)) {
        return "is a FIFO, not a regular file (give - and a pipe on standard input)";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device, not a regular file";
    }
    return "not a regular file";
}

// "PATH: N bytes" and `refusal`, or "more than" `limit` bytes where the size is not known.
Status too_large(const std::string& path, std::size_t size, std::size_t limit,
                 std::string_view refusal, bool size_known) {
    return Status::failure(exit_refused, path + ": " + (size_known ? "" : "more than ") +
                                             std::to_string(size_known ? size : limit) + " bytes" +
                                             std::string(refusal));
}

// Reads `fd` to its end into `bytes`, `limit` bytes at most: false in `within` when it holds
// more. `expected` is what the input is thought to hold (a regular file's size).
Status read_to_end(int fd, const std::string& path, std::size_t limit, std::size_t expected,
                   std::vector<uint8_t>& bytes, bool& within) {
    // Straight into `bytes`, from the size expected on and twice as large each time it fills, so
    // that a small input costs no more than itself; one byte more than the limit shows that the
    // input goes on behind it.
    std::size_t size = 0;
    bytes.resize(std::min(expected, limit) + 1);
    for (;;) {
        if (size == bytes.size()) {
            if (size > limit) {
                break;
            }
            bytes.resize(std::min(size * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (interrupted()) {
            return interruption_status();
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno_failure(path, "cannot read");
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    within = size <= limit;
    bytes.resize(std::min(size, limit));
    return Status::good();
}

}  // namespace

Status errno_failure(const std::string& path, const char* doing) {
    return Status::failure(exit_file_error, path + ": " + doing + ": " + std::strerror(errno));
}

Status read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::size_t limit,
                       std::string_view refusal) {
    int fd = -1;
    struct stat info;
    Status status = open_input(path, fd, info);
    if (!status.ok()) {
        return status;
    }
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > limit) {
        status = too_large(path, static_cast<std::size_t>(info.st_size), limit, refusal, true);
    } else {
        // Standard input and pipes say nothing of their size.
        constexpr std::size_t stream_start = 64 * 1024;
        const std::size_t expected =
            S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : stream_start;
        bool within = true;
        status = read_to_end(fd, path, limit, expected, bytes, within);
        if (status.ok() && !within) {
            status = too_large(path, 0, limit, refusal, false);
        }
    }
    close_input(path, fd);
    return status;
}

Status open_input(const std::string& path, int& fd, struct stat& info) {
    if (path == standard_stream) {
        fd = STDIN_FILENO;
        if (::fstat(fd, &info) != 0) {
            return errno_failure(path, "cannot read standard input");
        }
        if (::isatty(fd) == 1) {
            return Status::failure(exit_file_error,
                                   "-: standard input is a terminal; give a file or a pipe");
        }
        if (S_ISDIR(info.st_mode)) {
            return Status::failure(exit_file_error, "-: standard input is a directory");
        }
        return Status::good();
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer before it can be refused.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return errno_failure(path, "cannot open");
    }
    Status refused;
    if (::fstat(fd, &info) != 0) {
        refused = errno_failure(path, "cannot open");
    } else if (const char* kind = kind_refused(info.st_mode); *kind != '\0') {
        refused = Status::failure(exit_file_error, path + ": " + kind);
    }
    if (!refused.ok()) {
        ::close(fd);
        fd = -1;
    }
    return refused;
}

void close_input(const std::string& path, int fd) {
    if (path != standard_stream && fd >= 0) {
        ::close(fd);
    }
}

Status input_file_size(const std::string& path, std::size_t& size) {
    int fd = -1;
    struct stat info;
    Status status = open_input(path, fd, info);
    if (status.ok()) {
        size = static_cast<std::size_t>(info.st_size);
        close_input(path, fd);
    }
    return status;
}

Status make_directories(const std::string& path, std::vector<std::string>& made) {
    if (path.empty() || is_directory(path)) {
        return Status::good();
    }
    const std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
    if (slash != std::string::npos && slash > 0) {
        Status status = make_directories(path.substr(0, slash), made);
        if (!status.ok()) {
            return status;
        }
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        made.push_back(path);
        return Status::good();
    }
    if (errno == EEXIST && is_directory(path)) {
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
