#pragma once
// A drive holding one diskette image file (`--drive-a=FILE`): a missing file is an empty drive,
// a file without write permission a write-protected diskette. The file is looked at again each
// time the diskette may have been changed.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/linux/image_file.h"
#include "platform/linux/linux_drive.h"

namespace kova::linux_provider {

class ImageDrive : public LinuxDrive {
  public:
    // `type` is the drive type given on the command line; without it the drive is the one that
    // takes the image's format natively (1.44M while there is no image).
    ImageDrive(std::string path, std::optional<uint8_t> type,
               std::chrono::milliseconds track_delay);

    uint8_t drive_type() override;
    std::optional<MediumGeometry> medium() override { return file_.geometry(); }
    bool write_protected() override { return file_.write_protected(); }
    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override;
    bool write_sectors(uint32_t first, std::span<const uint8_t> data) override;
    // Syncs the file at the end of a transfer and after every sector written on its own (the
    // invalidation), so that what was counted as written survives a power failure.
    bool flush(FlushPoint point) override;
    void before_boot_sector_read() override { file_.load(); }

    std::string diskette_path() const override { return file_.path(); }
    std::string write_error() const override { return file_.write_error(); }
    // No such file, a file that is not an image, or one that cannot be opened.
    std::string why_empty() const override;

  private:
    ImageFile file_;
    std::optional<uint8_t> type_;
};

}  // namespace kova::linux_provider
