#pragma once
// The printer of the tests: a settable status byte, a device that can refuse to open, and every
// byte it received.

#include <cstdint>
#include <vector>

#include "platform/printer.h"

namespace kova::test {

class TestPrinter : public Printer {
  public:
    uint8_t status_byte = 0x90;
    bool device_opens = true;
    std::vector<uint8_t> received;  // every byte sent to the device
    int opens = 0;
    int closes = 0;
    bool is_open = false;

    uint8_t status(uint16_t port) override { return port == 0 ? status_byte : 0x00; }
    bool open_device() override;
    void write(std::span<const uint8_t> bytes) override;
    void close_device() override;
};

}  // namespace kova::test
