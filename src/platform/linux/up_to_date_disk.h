#pragma once
// The disk services with the screen brought up to date before each call: a track takes long
// enough that the progress written just before it must already show.

#include "platform/disk.h"
#include "platform/linux/terminal_screen.h"

namespace kova::linux_provider {

class UpToDateDisk : public DiskServices {
  public:
    UpToDateDisk(DiskServices& disk, TerminalScreen& screen) : disk_(disk), screen_(screen) {}

    bool absolute_read(uint8_t drive, uint16_t sector,
                       std::span<uint8_t, sector_bytes> buffer) override {
        screen_.bring_up_to_date();
        return disk_.absolute_read(drive, sector, buffer);
    }
    bool absolute_write(uint8_t drive, uint16_t sector,
                        std::span<const uint8_t, sector_bytes> buffer) override {
        screen_.bring_up_to_date();
        return disk_.absolute_write(drive, sector, buffer);
    }
    bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                       std::span<uint8_t> block, const FarMemory& memory) override {
        screen_.bring_up_to_date();
        return disk_.generic_ioctl(drive_number, category, minor, block, memory);
    }

  private:
    DiskServices& disk_;
    TerminalScreen& screen_;
};

}  // namespace kova::linux_provider
