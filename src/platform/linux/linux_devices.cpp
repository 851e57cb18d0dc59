#include "platform/linux/linux_devices.h"

#include <chrono>

#include "platform/linux/drive_setup.h"
#include "platform/linux/executable_search.h"

namespace kova::linux_provider {

LinuxDevices::LinuxDevices(std::unique_ptr<OpenedFile> opened_file, std::unique_ptr<LinuxDrive> a,
                           std::unique_ptr<LinuxDrive> b, PrinterDestination destination)
    : opened_file_(std::move(opened_file)),
      a_(std::move(a)),
      b_(std::move(b)),
      disk_(a_.get(), b_.get()),
      printer_(std::move(destination)),
      cmos_(a_.get(), b_.get()) {}

void LinuxDevices::let_go_of_drives() {
    for (LinuxDrive* drive : {a_.get(), b_.get()}) {
        if (drive != nullptr) {
            drive->let_go();
        }
    }
}

Result<std::unique_ptr<LinuxDevices>> LinuxDevices::set_up(const LinuxOptions& options) {
    std::chrono::milliseconds delay(options.drive_delay_ms.value_or(0));
    auto opened_file = std::make_unique<OpenedFile>();
    Result<std::unique_ptr<LinuxDrive>> a =
        set_up_drive(options.drive_a, "/dev/fd0", options.type_a, delay, opened_file.get());
    Result<std::unique_ptr<LinuxDrive>> b =
        set_up_drive(options.drive_b, "/dev/fd1", options.type_b, delay, opened_file.get());
    if (!a.ok() || !b.ok()) {
        return {nullptr, !a.ok() ? "--drive-a: " + a.error : "--drive-b: " + b.error};
    }
    PrinterDestination destination;
    if (options.printer) {
        std::optional<PrinterDestination> given = parse_printer_destination(*options.printer);
        if (!given) {
            return {nullptr, "--printer: no file, device or command in '" + *options.printer + "'"};
        }
        destination = *given;
    } else {
        destination = default_printer_destination(search_path(), "/dev");
    }
    return {
        std::unique_ptr<LinuxDevices>(new LinuxDevices(std::move(opened_file), std::move(a.value),
                                                       std::move(b.value), std::move(destination))),
        ""};
}

}  // namespace kova::linux_provider
