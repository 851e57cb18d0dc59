#include "platform/linux/image_drive.h"

namespace kova::linux_provider {

ImageDrive::ImageDrive(std::string path, std::optional<uint8_t> type,
                       std::chrono::milliseconds track_delay)
    : file_(std::move(path), track_delay), type_(type) {
    file_.load();
}

uint8_t ImageDrive::drive_type() {
    if (type_) {
        return *type_;
    }
    std::optional<MediumGeometry> geometry = file_.geometry();
    return geometry ? native_drive_type(*geometry) : drive_type_1440k;
}

bool ImageDrive::read_sectors(uint32_t first, std::span<uint8_t> buffer) {
    return file_.read(first, buffer);
}

bool ImageDrive::write_sectors(uint32_t first, std::span<const uint8_t> data) {
    return file_.write(first, data);
}

std::string ImageDrive::why_empty() const {
    if (file_.geometry()) {
        return "";
    }
    return why_no_image(file_.path());
}

bool ImageDrive::flush(FlushPoint point) {
    return point == FlushPoint::before_read || file_.sync();
}

}  // namespace kova::linux_provider
