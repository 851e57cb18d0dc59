#pragma once
// The disk services with the screen brought up to date before each call: a track takes long
// enough that the progress written just before it must already show. The keys typed meanwhile
// are taken in too, so that Ctrl-C reaches the break handler during a transfer, as the PC's
// keyboard interrupt passes Ctrl-Break on at once.

#include "platform/disk.h"
#include "platform/keyboard.h"
#include "platform/linux/terminal_screen.h"

namespace kova::linux_provider {

class UpToDateDisk : public DiskServices {
  public:
    // `disk`'s services, with `screen` brought up to date and `keyboard`'s keys taken in before
    // each call; none is owned.
    UpToDateDisk(DiskServices& disk, TerminalScreen& screen, Keyboard& keyboard)
        : disk_(disk), screen_(screen), keyboard_(keyboard) {}

    bool absolute_read(uint8_t drive, uint16_t sector,
                       std::span<uint8_t, sector_bytes> buffer) override {
        bring_up_to_date();
        return disk_.absolute_read(drive, sector, buffer);
    }
    bool absolute_write(uint8_t drive, uint16_t sector, std::span<const uint8_t> sectors) override {
        bring_up_to_date();
        return disk_.absolute_write(drive, sector, sectors);
    }
    bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                       std::span<uint8_t> block, const FarMemory& memory) override {
        bring_up_to_date();
        return disk_.generic_ioctl(drive_number, category, minor, block, memory);
    }
    bool disk_reset() override { return disk_.disk_reset(); }
    bool change_diskette(uint8_t drive) override { return disk_.change_diskette(drive); }

  private:
    void bring_up_to_date() {
        screen_.bring_up_to_date();
        keyboard_.keystroke_waiting(true);
    }

    DiskServices& disk_;
    TerminalScreen& screen_;
    Keyboard& keyboard_;
};

}  // namespace kova::linux_provider
