#pragma once
// A diskette image file as a diskette: its format from its size, write protection from its
// permissions, and the time a real drive takes per track.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/drive.h"

namespace kova::linux_provider {

// A file as the system tells one file from another.
struct FileIdentity {
    uint64_t device;
    uint64_t inode;
    auto operator<=>(const FileIdentity&) const = default;
};

// Why the file at `path` is no diskette as it is now: it does not exist, is not a regular file,
// has the size of no format, or cannot be opened.
std::string why_no_image(const std::string& path);

class ImageFile {
  public:
    // Whether a symbolic link at the path is followed to its target.
    enum class Links { followed, refused };

    // `track_delay` is spent for every track that a read or write touches.
    ImageFile(std::string path, std::chrono::milliseconds track_delay,
              Links links = Links::followed);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Opens the file as it is now, after syncing and closing what was open. A missing file, a
    // file that cannot be read, one that is not a regular file once opened (opened without
    // waiting, so that a FIFO cannot hold the program up), a refused link, or a file whose size
    // is none of the seven formats is no diskette.
    void load();

    const std::string& path() const { return path_; }
    // The format of the loaded file; nullopt when there is no diskette.
    std::optional<MediumGeometry> geometry() const { return geometry_; }
    // True when the file cannot be opened for writing or nobody has write permission on it
    // (so that removing the permissions protects an image even from root).
    bool write_protected() const { return read_only_; }

    // Whole sectors from logical sector `first` on; false when the file is not loaded, is
    // write protected (writes) or the system call fails or comes up short.
    bool read(uint32_t first, std::span<uint8_t> buffer);
    bool write(uint32_t first, std::span<const uint8_t> data);

    // Puts everything written since the last sync on the disk (fsync); false when that fails.
    bool sync();
    // Why the last write or sync that failed did; empty when none did.
    const std::string& write_error() const { return write_error_; }

    // True when the loaded file holds no files (blank_image.h), read at once without the
    // track delay; false when there is no diskette.
    bool holds_no_files() const;
    // The loaded file's identity; nullopt when there is no diskette.
    std::optional<FileIdentity> identity() const;
    // Whether the loaded file has one name only: a hard link also stands elsewhere.
    bool single_link() const;

  private:
    void close();
    void wait_for_tracks(uint32_t first, std::size_t bytes) const;

    std::string path_;
    std::chrono::milliseconds track_delay_;
    Links links_;
    int fd_ = -1;
    std::optional<MediumGeometry> geometry_;
    bool read_only_ = false;
    bool dirty_ = false;
    std::string write_error_;
};

}  // namespace kova::linux_provider
