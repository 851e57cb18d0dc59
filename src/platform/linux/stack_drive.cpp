#include "platform/linux/stack_drive.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kova::linux_provider {

namespace {

// The names of the regular files in `directory` whose size is that of a diskette image, in
// name order; files whose name begins with a dot are left out.
std::vector<std::string> image_names(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string name = entry.path().filename().string();
        std::error_code entry_error;
        if (name.front() == '.' || !entry.is_regular_file(entry_error) ||
            !geometry_for_image_size(entry.file_size(entry_error)) || entry_error) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

StackDrive::StackDrive(std::string directory, std::optional<uint8_t> type,
                       std::chrono::milliseconds track_delay)
    : directory_(std::move(directory)), track_delay_(track_delay) {
    put_in_next();
    std::optional<MediumGeometry> first = medium();
    type_ = type ? *type : first ? native_drive_type(*first) : drive_type_1440k;
}

void StackDrive::put_in_next() {
    current_.reset();
    for (const std::string& name : image_names(directory_)) {
        if (name > taken_out_) {
            current_ = std::make_unique<ImageFile>(directory_ + "/" + name, track_delay_);
            current_->load();
            return;
        }
    }
}

std::string StackDrive::current_path() const {
    return current_ ? current_->path() : "";
}

std::optional<MediumGeometry> StackDrive::medium() {
    return current_ ? current_->geometry() : std::nullopt;
}

bool StackDrive::write_protected() {
    return current_ && current_->write_protected();
}

bool StackDrive::read_sectors(uint32_t first, std::span<uint8_t> buffer) {
    return current_ && current_->read(first, buffer);
}

bool StackDrive::write_sectors(uint32_t first, std::span<const uint8_t> data) {
    if (!current_) {
        return false;
    }
    // A protected diskette stays in: nothing was written on it.
    written_ = written_ || !current_->write_protected();
    return current_->write(first, data);
}

bool StackDrive::flush(FlushPoint point) {
    return point == FlushPoint::before_read || !current_ || current_->sync();
}

void StackDrive::before_boot_sector_read() {
    if (written_) {
        taken_out_ = std::filesystem::path(current_->path()).filename().string();
        written_ = false;
        put_in_next();
    } else if (current_) {
        current_->load();
    } else {
        put_in_next();  // blanks may have been added to a stack that was used up
    }
}

}  // namespace kova::linux_provider
