// The contract cases that every provider passes, run against the Linux provider: real files in
// a temporary directory, a diskette image file, a printer that appends to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/drive_disk_services.h"
#include "platform/linux/image_drive.h"
#include "platform/linux/linux_dos.h"
#include "platform/linux/linux_printer.h"
#include "tests/platform/disk_contract.h"
#include "tests/platform/dos_contract.h"
#include "tests/platform/linux/no_console.h"
#include "tests/platform/printer_contract.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using test::NoConsole;
using test::TemporaryDirectory;

class LinuxFiles {
  public:
    Dos& dos() { return dos_; }
    std::string path(const std::string& name) { return directory_.file(name); }
    void add_file(const std::string& name, const std::string& content) {
        test::write_file(directory_.file(name),
                         std::vector<uint8_t>(content.begin(), content.end()));
    }
    void add_directory(const std::string& name) {
        std::filesystem::create_directory(directory_.file(name));
    }

  private:
    TemporaryDirectory directory_;
    NoConsole console_;
    BreakVectors vectors_;
    OpenedFile opened_;
    LinuxDos dos_{console_, vectors_, opened_};
};

// Drive A: is an image file; the drive is set up anew for every diskette put in, as the
// program's drive looks at its file again when the diskette may have been changed.
class LinuxDrives {
  public:
    DiskServices& disk() { return *disk_; }
    void insert(std::vector<uint8_t> image) {
        test::write_file(path_, image);
        set_up();
    }
    void eject() {
        std::filesystem::remove(path_);
        set_up();
    }
    std::vector<uint8_t> image() { return test::read_file(path_); }

  private:
    void set_up() {
        disk_.reset();
        drive_ = std::make_unique<ImageDrive>(path_, std::nullopt, std::chrono::milliseconds(0));
        disk_ = std::make_unique<DriveDiskServices>(drive_.get(), nullptr);
    }

    TemporaryDirectory directory_;
    std::string path_ = directory_.file("a.img");
    std::unique_ptr<ImageDrive> drive_;
    std::unique_ptr<DriveDiskServices> disk_;
};

class LinuxPrinterFile {
  public:
    Printer& printer() { return printer_; }
    std::vector<uint8_t> received() { return test::read_file(path_); }

  private:
    TemporaryDirectory directory_;
    std::string path_ = directory_.file("lpt1");
    LinuxPrinter printer_{PrinterDestination{PrinterDestination::Kind::path, path_}};
};

}  // namespace
}  // namespace kova::linux_provider

namespace kova::test {

INSTANTIATE_TYPED_TEST_SUITE_P(LinuxProvider, DosContractTest, linux_provider::LinuxFiles);
INSTANTIATE_TYPED_TEST_SUITE_P(LinuxProvider, DiskContractTest, linux_provider::LinuxDrives);
INSTANTIATE_TYPED_TEST_SUITE_P(LinuxProvider, PrinterContractTest,
                               linux_provider::LinuxPrinterFile);

}  // namespace kova::test
