#pragma once

#include <cstdint>
#include <string_view>

namespace kova {

struct Kova;

// Prints the label text on LPT1 filled up to eight line ends and one more; beeps when nothing
// could be printed.
void print_label(Kova& kova, std::string_view text);
uint8_t printer_status(Kova& kova, uint16_t port);

}  // namespace kova
