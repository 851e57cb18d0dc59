#pragma once
// Printing the label text on the printer of the first parallel port.

#include <cstdint>
#include <string_view>

namespace kova {

struct Kova;

// Prints the label text on LPT1 filled up to eight line ends and one more; beeps when nothing
// could be printed.
void print_label(Kova& kova, std::string_view text);
// The BIOS status byte of printer port `port` (0 = LPT1); 90h when it is ready.
uint8_t printer_status(Kova& kova, uint16_t port);

}  // namespace kova
