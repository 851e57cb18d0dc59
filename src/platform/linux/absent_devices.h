#pragma once
// A machine without diskette drives and without a printer: what the Linux platform has until
// its drives and printer are set up from the command line.

#include "platform/cmos.h"
#include "platform/disk.h"
#include "platform/printer.h"

namespace kova::linux_provider {

// Every disk service fails, as for drives that are not there.
class NoDrives : public DiskServices {
  public:
    bool absolute_read(uint8_t, uint16_t, std::span<uint8_t, sector_bytes>) override {
        return false;
    }
    bool absolute_write(uint8_t, uint16_t, std::span<const uint8_t, sector_bytes>) override {
        return false;
    }
    bool generic_ioctl(uint8_t, uint8_t, uint8_t, std::span<uint8_t>, const FarMemory&) override {
        return false;
    }
};

// Status 00h (not 90h, so nothing is printed); the device cannot be opened.
class NoPrinter : public Printer {
  public:
    uint8_t status(uint16_t) override { return 0x00; }
    bool open_device() override { return false; }
    void write(std::span<const uint8_t>) override {}
    void close_device() override {}
};

// Every register reads 00h: register 10h then says no diskette drive is installed.
class NoDriveTypes : public Cmos {
  public:
    uint8_t read_register(uint8_t) override { return 0x00; }
};

}  // namespace kova::linux_provider
