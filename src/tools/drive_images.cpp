#include "tools/drive_images.h"

#include <memory>

#include "tools/drive_input.h"

namespace kova::tool {

Status DriveImages::read(const std::string& path, const DiskFormat*& format) {
    format = nullptr;
    if (holds(path)) {
        return Status::failure(exit_usage, path +
                                               ": a drive is read once; pack each of its "
                                               "diskettes with -o ARCHIVE of its own");
    }
    std::unique_ptr<Drive> drive;
    Status status = open_drive(output_, path, drive);
    if (!status.ok() || !drive) {
        return status;
    }
    const MediumGeometry geometry = *drive->medium();
    const DiskFormat* found = nullptr;
    if (status = known_format(path, geometry, found); !status.ok()) {
        return status;
    }
    DriveRead& read = reads_[path];
    status = read_drive(*drive, retries_, output_, read);
    if (status.ok()) {
        status = check_something_read(path, read);
    }
    if (!status.ok()) {
        return status;
    }
    for (const SectorPlace& place : read.unreadable) {
        output_.error(path + ": " + sector_name(place) + " cannot be read" +
                      (keep_going_ ? ", packed as zeros" : ""));
    }
    if (!read.unreadable.empty() && !keep_going_) {
        return Status::failure(exit_file_error,
                               path + ": " + sector_count(read.unreadable.size()) +
                                   " cannot be read; nothing packed (--keep-going packs "
                                   "them as zeros)");
    }
    format = found;
    return Status::good();
}

std::span<const uint8_t> DriveImages::image(const std::string& path) const {
    const auto found = reads_.find(path);
    return found == reads_.end() ? std::span<const uint8_t>() : found->second.image;
}

Status DriveImages::outcome() const {
    Status status = Status::good();
    for (const auto& [path, read] : reads_) {
        if (!read.unreadable.empty()) {
            output_.error(path + ": " + sector_count(read.unreadable.size()) +
                          " that cannot be read packed as zeros");
            status = Status::failure(exit_file_error, "");
        }
    }
    return status;
}

}  // namespace kova::tool
