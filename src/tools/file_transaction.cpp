#include "tools/file_transaction.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/linux/no_replace_rename.h"
#include "tools/file_access.h"
#include "tools/interruption.h"

namespace kova::tool {
namespace {

Status exists_already(const std::string& path) {
    return Status::failure(exit_file_error, path + ": exists already (--force replaces it)");
}

// The longest file name file systems take (NAME_MAX), in bytes.
constexpr std::size_t longest_name = 255;

// A new file's name beside `path`, hidden, made by mkstemp: `path`'s directory, "." and its
// name, then a unique tail; the name cut short (at a character's start) where it would be
// longer than a file system takes.
int make_temporary(const std::string& path, const char* tail, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = base_name(path);
    const std::size_t room = longest_name - 1 - std::strlen(tail);
    if (base.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        base.resize(cut);
    }
    name = directory + "." + base + tail;
    return ::mkstemp(name.data());
}

// Writes all of `bytes` to `fd`, in pieces, stopping at an interruption.
Status write_all(int fd, std::span<const uint8_t> bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
        if (interrupted()) {
            return interruption_status();
        }
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno_failure(path, "cannot write");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return Status::good();
}

// How many temporary files are kept open until the commit syncs them.
std::size_t unsynced_limit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 256;
    }
    return std::clamp<std::size_t>(limit.rlim_cur / 4, 1, 256);
}

}  // namespace

FileTransaction::~FileTransaction() {
    if (!committed_) {
        roll_back();
    }
}

Status FileTransaction::make_directories(const std::string& path) {
    return kova::tool::make_directories(path, made_directories_);
}

Status FileTransaction::check_free(const std::string& path) const {
    if (is_directory(path)) {
        return Status::failure(exit_file_error, path + ": is a directory");
    }
    if (!overwrite_ && path_exists(path)) {
        return exists_already(path);
    }
    return Status::good();
}

Status FileTransaction::add(const std::string& path, std::span<const uint8_t> bytes) {
    Entry entry{path, "", "", false};
    const int fd = make_temporary(path, ".XXXXXX", entry.temporary);
    if (fd < 0) {
        return errno_failure(path, "cannot create");
    }
    entries_.push_back(entry);
    // mkstemp makes the file for its owner only; give it the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    Status status = write_all(fd, bytes, path);
    if (!status.ok()) {
        ::close(fd);
        return status;
    }
    // The disk writes begin now and go on while the caller makes the next file. The syncs that
    // wait for them come at the commit, where the first one puts the new files on the disk in
    // one go, which one sync per file would do once for each. As many files are kept open for
    // it as a quarter of the descriptors allowed; older ones are synced before.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    entries_.back().unsynced = fd;
    if (++unsynced_count_ > unsynced_limit()) {
        auto oldest = std::find_if(entries_.begin(), entries_.end(),
                                   [](const Entry& e) { return e.unsynced >= 0; });
        return sync(*oldest);
    }
    return Status::good();
}

Status FileTransaction::sync(Entry& entry) {
    Status status;
    if (::fsync(entry.unsynced) != 0) {
        status = errno_failure(entry.path, "cannot write");
    }
    if (::close(entry.unsynced) != 0 && status.ok()) {
        status = errno_failure(entry.path, "cannot write");
    }
    entry.unsynced = -1;
    --unsynced_count_;
    return status;
}

Status FileTransaction::place(Entry& entry, bool last) {
    int error = linux_provider::rename_no_replace(entry.temporary, entry.path);
    if (error == EEXIST && overwrite_) {
        if (is_directory(entry.path)) {
            return Status::failure(exit_file_error, entry.path + ": is a directory");
        }
        if (!last) {
            // The file it replaces waits under a name of its own until the commit has ended,
            // so that a failure can put it back.
            Status status = move_aside(entry);
            if (!status.ok()) {
                return status;
            }
        }
        // Nothing can fail behind the last file, so it replaces the old one in one rename.
        error = ::rename(entry.temporary.c_str(), entry.path.c_str()) == 0 ? 0 : errno;
    }
    if (error == EEXIST) {
        return exists_already(entry.path);
    }
    if (error != 0) {
        errno = error;
        return errno_failure(entry.path, "cannot create");
    }
    entry.placed = true;
    entry.temporary.clear();
    return Status::good();
}

Status FileTransaction::move_aside(Entry& entry) {
    const int fd = make_temporary(entry.path, ".old.XXXXXX", entry.replaced);
    if (fd < 0) {
        return errno_failure(entry.path, "cannot replace");
    }
    ::close(fd);
    if (::rename(entry.path.c_str(), entry.replaced.c_str()) != 0) {
        Status failure = errno_failure(entry.path, "cannot replace");
        ::unlink(entry.replaced.c_str());
        entry.replaced.clear();
        return failure;
    }
    return Status::good();
}

Status FileTransaction::commit() {
    for (Entry& entry : entries_) {
        Status status = interrupted()         ? interruption_status()
                        : entry.unsynced >= 0 ? sync(entry)
                                              : Status::good();
        if (!status.ok()) {
            roll_back();
            return status;
        }
    }
    for (Entry& entry : entries_) {
        Status status =
            interrupted() ? interruption_status() : place(entry, &entry == &entries_.back());
        if (!status.ok()) {
            roll_back();
            return status;
        }
    }
    committed_ = true;
    for (const Entry& entry : entries_) {
        if (!entry.replaced.empty()) {
            ::unlink(entry.replaced.c_str());
        }
    }
    return Status::good();
}

void FileTransaction::roll_back() {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->unsynced >= 0) {
            ::close(entry->unsynced);
        }
        if (!entry->temporary.empty()) {
            ::unlink(entry->temporary.c_str());
        }
        if (entry->placed) {
            ::unlink(entry->path.c_str());
        }
        if (!entry->replaced.empty()) {
            ::rename(entry->replaced.c_str(), entry->path.c_str());
        }
    }
    entries_.clear();
    unsynced_count_ = 0;
    for (auto directory = made_directories_.rbegin(); directory != made_directories_.rend();
         ++directory) {
        ::rmdir(directory->c_str());
    }
    made_directories_.clear();
}

}  // namespace kova::tool
