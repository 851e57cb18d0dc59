#include "tools/drive_input.h"

#include <sys/stat.h>

#include "platform/linux/block_drive.h"
#include "platform/linux/image_drive.h"
#include "tools/file_access.h"

namespace kova::tool {

Status parse_retries(const ParsedArguments& parsed, unsigned& retries) {
    retries = default_retries;
    return parsed.has("retries")
               ? parse_number(parsed.value("retries"), 0, 100, "--retries", retries)
               : Status::good();
}

Status open_block_device(const std::string& path, std::unique_ptr<Drive>& drive, DriveUse use) {
    drive.reset();
    struct stat info {};
    if (path == standard_stream || ::stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) {
        return Status::good();
    }
    using linux_provider::BlockDrive;
    auto block = std::make_unique<BlockDrive>(
        path, std::nullopt, "/dev/nvram",
        use == DriveUse::writing ? BlockDrive::Access::read_write : BlockDrive::Access::read_only);
    switch (block->content()) {
        case BlockDrive::Content::diskette:
            drive = std::move(block);
            return Status::good();
        case BlockDrive::Content::size_of_no_format:
            return Status::failure(exit_refused, path + ": " + block->why_no_diskette() + " (" +
                                                     std::string(format_names()) + ")");
        default:
            return Status::failure(exit_file_error, path + ": " + block->why_no_diskette());
    }
}

Status open_drive(const ToolOutput& output, const std::string& path, std::unique_ptr<Drive>& drive,
                  DriveUse use) {
    return output.drive_opener ? output.drive_opener(path, drive)
                               : open_block_device(path, drive, use);
}

Status open_diskette(const ToolOutput& output, const std::string& path, DriveUse use,
                     std::unique_ptr<Drive>& drive) {
    if (path == standard_stream) {
        return Status::failure(
            exit_usage, path + ": standard input is no drive; give a drive or an image file");
    }
    Status status = open_drive(output, path, drive, use);
    if (!status.ok() || drive) {
        return status;
    }
    std::size_t size = 0;
    if (status = input_file_size(path, size); !status.ok()) {
        return status;
    }
    if (format_of_image_size(size) == nullptr) {
        return Status::failure(exit_refused,
                               path + ": " + std::to_string(size) + " bytes" + not_an_image_size());
    }
    auto image = std::make_unique<linux_provider::ImageDrive>(path, std::nullopt,
                                                              std::chrono::milliseconds(0));
    if (!image->medium()) {
        return Status::failure(exit_file_error, path + ": cannot be opened");
    }
    drive = std::move(image);
    return Status::good();
}

MediumGeometry medium_of(const DiskFormat& format) {
    return {format.geometry.cylinders, static_cast<uint16_t>(format.single_sided ? 1 : 2),
            static_cast<uint16_t>(format.geometry.track_bytes / 512)};
}

const DiskFormat* format_of_medium(const MediumGeometry& medium) {
    const DiskFormat* format = format_of_image_size(std::size_t{medium.total_sectors()} * 512);
    return format != nullptr && medium_of(*format) == medium ? format : nullptr;
}

std::string diskette_description(const MediumGeometry& medium) {
    if (const DiskFormat* format = format_of_medium(medium)) {
        return "a " + std::string(format->name) + " diskette";
    }
    return "a diskette of " + std::to_string(medium.cylinders) + " cylinders, " +
           std::to_string(medium.heads) + (medium.heads == 1 ? " head" : " heads") + " and " +
           std::to_string(medium.sectors_per_track) + " sectors per track";
}

Status known_format(const std::string& path, const MediumGeometry& medium,
                    const DiskFormat*& format) {
    format = format_of_medium(medium);
    if (format == nullptr) {
        return Status::failure(exit_refused, path + ": " + diskette_description(medium) +
                                                 " is of none of the formats (" +
                                                 std::string(format_names()) + ")");
    }
    return Status::good();
}

}  // namespace kova::tool
