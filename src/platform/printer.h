#pragma once
// The printer on the first parallel port: the BIOS status (INT 17h function 02h) and the DOS
// printer device "lpt1".

#include <cstdint>
#include <span>

namespace kova {

class Printer {
  public:
    virtual ~Printer() = default;

    // INT 17h function 02h for `port` (0 = LPT1): the status byte in AH (7 not busy,
    // 6 acknowledge, 5 out of paper, 4 selected, 3 I/O error, 0 time-out). No printer: 00h or
    // any value other than 90h.
    virtual uint8_t status(uint16_t port) = 0;

    // Opens the device "lpt1" for writing; false when it cannot be opened.
    virtual bool open_device() = 0;
    // Sends bytes to the opened device unchanged. Errors are not reported.
    virtual void write(std::span<const uint8_t> bytes) = 0;
    // Closes the device; what is still buffered goes out. Errors are not reported.
    virtual void close_device() = 0;
};

}  // namespace kova
