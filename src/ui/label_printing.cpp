#include "ui/label_printing.h"

#include <vector>

#include "run/kova.h"
#include "screen/screen.h"

namespace kova {
namespace {

constexpr uint8_t printer_ready = 0x90;  // not busy and selected, every other bit clear
constexpr int label_lines = 8;

// What the text stream of "lpt1" sends for `byte`: each line feed goes out as CR LF.
void put_text_byte(std::vector<uint8_t>& out, uint8_t byte) {
    if (byte == 0x0A) {
        out.push_back(0x0D);
    }
    out.push_back(byte);
}

}  // namespace

uint8_t printer_status(Kova& kova, uint16_t port) {
    return kova.platform.printer.status(port);
}

void print_label(Kova& kova, std::string_view text) {
    Printer& printer = kova.platform.printer;
    if (printer_status(kova, 0) != printer_ready || !printer.open_device()) {
        beep(kova.screen);
        return;
    }
    std::vector<uint8_t> out;
    int line_ends = 0;
    for (char c : text.substr(0, text.find('\0'))) {
        put_text_byte(out, static_cast<uint8_t>(c));
        line_ends += c == '\n';
    }
    // Every label takes at least the same number of lines, and one more line end closes it.
    for (; line_ends < label_lines; ++line_ends) {
        put_text_byte(out, 0x0A);
    }
    put_text_byte(out, 0x0A);
    printer.write(out);
    printer.close_device();
}

}  // namespace kova
