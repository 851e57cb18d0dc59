#include "platform/linux/drive_setup.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/linux/block_drive.h"
#include "platform/linux/image_drive.h"
#include "platform/linux/stack_drive.h"

namespace kova::linux_provider {

namespace {

constexpr unsigned longest_drive_delay = 10000;

}  // namespace

Result<std::unique_ptr<LinuxDrive>> set_up_drive(const std::optional<std::string>& path,
                                                 const std::string& default_device,
                                                 std::optional<uint8_t> type,
                                                 std::chrono::milliseconds track_delay,
                                                 const OpenedFile* source) {
    struct stat info {};
    if (!path) {
        if (stat(default_device.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) {
            return {};
        }
        return {std::make_unique<BlockDrive>(default_device, type), ""};
    }
    if (path->empty()) {
        return {nullptr, "an empty path names no drive"};
    }
    if (stat(path->c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return {nullptr, *path + ": " + std::strerror(errno)};
        }
        return {std::make_unique<ImageDrive>(*path, type, track_delay), ""};
    }
    if (S_ISDIR(info.st_mode)) {
        return {std::make_unique<StackDrive>(*path, type, track_delay, source), ""};
    }
    if (S_ISBLK(info.st_mode)) {
        return {std::make_unique<BlockDrive>(*path, type), ""};
    }
    if (!S_ISREG(info.st_mode)) {
        return {nullptr, *path + ": not an image file, a block device or a directory"};
    }
    if (!geometry_for_image_size(static_cast<uint64_t>(info.st_size))) {
        return {nullptr, *path + ": " + std::to_string(info.st_size) +
                             " bytes is not the size of a diskette image (160K, 180K, 320K, "
                             "360K, 720K, 1.2M or 1.44M)"};
    }
    return {std::make_unique<ImageDrive>(*path, type, track_delay), ""};
}

std::optional<std::chrono::milliseconds> parse_drive_delay(std::string_view text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > longest_drive_delay) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

}  // namespace kova::linux_provider
