#pragma once
// LPT1 on Linux: a printer device, a file the bytes are appended to, or a command the label is
// piped to (`--printer=DEST`).

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace kova::linux_provider {

struct PrinterDestination {
    enum class Kind { none, path, command };
    Kind kind = Kind::none;
    std::string target;  // the path, or the command line without its `|`
};

// The destination `--printer=DEST` names: `|COMMAND` or a device or file path. nullopt for an
// empty path or command.
std::optional<PrinterDestination> parse_printer_destination(std::string_view value);

// Where LPT1 goes without `--printer`: `|lp` when lp is found in `path_list`, otherwise
// `device_root`/usb/lp0 or `device_root`/lp0 where one exists, otherwise no printer.
PrinterDestination default_printer_destination(std::string_view path_list,
                                               std::string_view device_root);

// What INT 17h function 02h makes of a parallel port's status register (as LPGETSTATUS gives
// it): the low three bits dropped, acknowledge and error turned active high.
uint8_t bios_printer_status(int port_status);

class LinuxPrinter : public Printer {
  public:
    // LPT1 going to `destination`; nothing is opened or started before open_device.
    explicit LinuxPrinter(PrinterDestination destination);
    ~LinuxPrinter() override;
    LinuxPrinter(const LinuxPrinter&) = delete;
    LinuxPrinter& operator=(const LinuxPrinter&) = delete;

    // 90h when the destination can take a label now: a printer device's own status, a file that
    // can be opened for writing, a command that can be found. 00h for no printer or port 1 to 3,
    // 08h (I/O error) for a destination that cannot be used.
    uint8_t status(uint16_t port) override;
    bool open_device() override;
    void write(std::span<const uint8_t> bytes) override;
    void close_device() override;

  private:
    uint8_t path_status() const;
    bool start_command();

    PrinterDestination destination_;
    int fd_ = -1;
    pid_t child_ = -1;
    struct sigaction saved_sigpipe_ {};
};

}  // namespace kova::linux_provider
