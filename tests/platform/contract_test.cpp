// The contract cases that every provider passes, run against the test provider.
#include <gtest/gtest.h>

#include "tests/platform/disk_contract.h"
#include "tests/platform/dos_contract.h"
#include "tests/platform/printer_contract.h"
#include "tests/platform/test_disk.h"
#include "tests/platform/test_dos.h"
#include "tests/platform/test_printer.h"

namespace kova::test {
namespace {

class TestDosFiles {
  public:
    Dos& dos() { return dos_; }
    std::string path(const std::string& name) { return name; }
    void add_file(const std::string& name, const std::string& content) {
        dos_.add_file(name, std::vector<uint8_t>(content.begin(), content.end()));
    }
    void add_directory(const std::string& name) { dos_.add_directory(name); }

  private:
    TestDos dos_;
};

class TestDrives {
  public:
    DiskServices& disk() { return disk_; }
    void insert(std::vector<uint8_t> image) { EXPECT_TRUE(disk_.insert(0, std::move(image))); }
    void eject() { disk_.remove(0); }
    std::vector<uint8_t> image() { return *disk_.image(0); }

  private:
    TestDisk disk_;
};

class TestPrinterDestination {
  public:
    Printer& printer() { return printer_; }
    std::vector<uint8_t> received() { return printer_.received; }

  private:
    TestPrinter printer_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(TestProvider, DosContractTest, TestDosFiles);
INSTANTIATE_TYPED_TEST_SUITE_P(TestProvider, DiskContractTest, TestDrives);
INSTANTIATE_TYPED_TEST_SUITE_P(TestProvider, PrinterContractTest, TestPrinterDestination);

}  // namespace
}  // namespace kova::test
