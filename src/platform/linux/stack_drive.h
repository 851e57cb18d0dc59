#pragma once
// A drive fed from a stack of blank diskettes (`--drive-a=DIRECTORY`): the image files of the
// directory, taken in name order. A diskette that has been written is taken out at the next read
// of its boot sector and the next one is put in; when none is left the drive is empty.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/drive.h"
#include "platform/linux/image_file.h"

namespace kova::linux_provider {

class StackDrive : public Drive {
  public:
    // `type` is the drive type given on the command line; without it the drive is the one that
    // takes the format of the first image of the stack natively (1.44M for an empty stack).
    StackDrive(std::string directory, std::optional<uint8_t> type,
               std::chrono::milliseconds track_delay);

    uint8_t drive_type() override { return type_; }
    std::optional<MediumGeometry> medium() override;
    bool write_protected() override;
    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override;
    bool write_sectors(uint32_t first, std::span<const uint8_t> data) override;
    bool flush(FlushPoint point) override;
    void before_boot_sector_read() override;

    // The path of the diskette in the drive; empty when the stack is used up.
    std::string current_path() const;

  private:
    // Puts in the first image of the directory whose name comes after `taken_out_`.
    void put_in_next();

    std::string directory_;
    std::chrono::milliseconds track_delay_;
    uint8_t type_;
    std::unique_ptr<ImageFile> current_;
    std::string taken_out_;  // the name of the last diskette taken out
    bool written_ = false;
};

}  // namespace kova::linux_provider
