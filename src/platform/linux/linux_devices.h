#pragma once
// The drives, the printer and the CMOS of the Linux platform, as the command line sets them up.

#include <memory>
#include <string>

#include "platform/drive_disk_services.h"
#include "platform/linux/command_line.h"
#include "platform/linux/drive_types.h"
#include "platform/linux/linux_drive.h"
#include "platform/linux/linux_printer.h"
#include "platform/linux/opened_file.h"
#include "platform/linux/result.h"

namespace kova::linux_provider {

class LinuxDevices {
  public:
    // The devices `options` name, with the defaults where an option is not given (drives
    // /dev/fd0 and /dev/fd1 where they exist, the default printer chain), or why a drive path or
    // the printer destination cannot be used.
    static Result<std::unique_ptr<LinuxDevices>> set_up(const LinuxOptions& options);

    // The platform services over the devices.
    DiskServices& disk() { return disk_; }
    Printer& printer() { return printer_; }
    Cmos& cmos() { return cmos_; }
    // The file the DOS services are to keep noted, after which stacks name their diskettes.
    OpenedFile& opened_file() { return *opened_file_; }
    // Closes what the drives hold open until their next use (LinuxDrive::let_go).
    void let_go_of_drives();
    // What stands in drive `letter` ('A' or 'B'); null when no drive is there.
    LinuxDrive* drive(char letter) {
        return letter == 'A' ? a_.get() : letter == 'B' ? b_.get() : nullptr;
    }

  private:
    LinuxDevices(std::unique_ptr<OpenedFile> opened_file, std::unique_ptr<LinuxDrive> a,
                 std::unique_ptr<LinuxDrive> b, PrinterDestination destination);

    std::unique_ptr<OpenedFile> opened_file_;  // before the drives, which read it to the end
    std::unique_ptr<LinuxDrive> a_;
    std::unique_ptr<LinuxDrive> b_;
    DriveDiskServices disk_;
    LinuxPrinter printer_;
    LinuxCmos cmos_;
};

}  // namespace kova::linux_provider
