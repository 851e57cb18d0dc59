#include "platform/linux/linux_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using test::read_file;
using test::TemporaryDirectory;
using test::write_file;

std::vector<uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

void print(LinuxPrinter& printer, const std::string& text) {
    ASSERT_TRUE(printer.open_device());
    std::vector<uint8_t> bytes = bytes_of(text);
    printer.write(bytes);
    printer.close_device();
}

LinuxPrinter printer_for(const std::string& value) {
    return LinuxPrinter(parse_printer_destination(value).value());
}

TEST(BiosPrinterStatus, MapsThePortRegisterAsTheBiosDoes) {
    struct Case {
        int port;
        uint8_t bios;
    } cases[] = {
        {0xDF, 0x90},  // idle and selected; the reserved low bits are dropped
        {0xD8, 0x90},  // the same without them
        {0x58, 0x10},  // busy
        {0x98, 0xD0},  // acknowledging
        {0xF8, 0xB0},  // out of paper
        {0xD0, 0x98},  // error line active
        {0xC8, 0x80},  // not selected (off line)
        {0x00, 0x48},  // nothing connected
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bios, bios_printer_status(c.port)) << std::hex << c.port;
    }
}

TEST(PrinterDestination, ParsesCommandsAndPaths) {
    auto command = parse_printer_destination("|lp -d office");
    ASSERT_TRUE(command);
    EXPECT_EQ(PrinterDestination::Kind::command, command->kind);
    EXPECT_EQ("lp -d office", command->target);
    auto path = parse_printer_destination("/dev/usb/lp0");
    ASSERT_TRUE(path);
    EXPECT_EQ(PrinterDestination::Kind::path, path->kind);
    EXPECT_EQ("/dev/usb/lp0", path->target);
    for (const char* bad : {"", "|", "|  "}) {
        EXPECT_FALSE(parse_printer_destination(bad)) << '"' << bad << '"';
    }
}

TEST(PrinterDestination, DefaultPrefersLpThenTheUsbThenTheParallelDevice) {
    TemporaryDirectory bin;
    TemporaryDirectory dev;
    EXPECT_EQ(PrinterDestination::Kind::none,
              default_printer_destination(bin.path().string(), dev.path().string()).kind);

    write_file(dev.file("lp0"), {});
    PrinterDestination parallel =
        default_printer_destination(bin.path().string(), dev.path().string());
    EXPECT_EQ(PrinterDestination::Kind::path, parallel.kind);
    EXPECT_EQ(dev.file("lp0"), parallel.target);

    std::filesystem::create_directory(dev.path() / "usb");
    write_file(dev.file("usb/lp0"), {});
    EXPECT_EQ(dev.file("usb/lp0"),
              default_printer_destination(bin.path().string(), dev.path().string()).target);

    write_file(bin.file("lp"), {});
    chmod(bin.file("lp").c_str(), 0755);
    PrinterDestination spooler =
        default_printer_destination(bin.path().string(), dev.path().string());
    EXPECT_EQ(PrinterDestination::Kind::command, spooler.kind);
    EXPECT_EQ("lp", spooler.target);
}

TEST(LinuxPrinter, FileGetsEveryLabelAppended) {
    TemporaryDirectory dir;
    std::string path = dir.file("labels.txt");
    write_file(path, bytes_of("before\r\n"));
    LinuxPrinter printer = printer_for(path);
    EXPECT_EQ(0x90, printer.status(0));
    print(printer, "one\r\n");
    print(printer, "two\r\n");
    EXPECT_EQ(bytes_of("before\r\none\r\ntwo\r\n"), read_file(path));
}

TEST(LinuxPrinter, FileNotYetThereIsReadyAndCreated) {
    TemporaryDirectory dir;
    std::string path = dir.file("new.prn");
    LinuxPrinter printer = printer_for(path);
    EXPECT_EQ(0x90, printer.status(0));
    EXPECT_FALSE(std::filesystem::exists(path)) << "the status must not create the file";
    print(printer, "label\r\n");
    EXPECT_EQ(bytes_of("label\r\n"), read_file(path));
}

TEST(LinuxPrinter, FileThatCannotBeOpenedIsNotReady) {
    TemporaryDirectory dir;
    write_file(dir.file("plain"), {});
    for (std::string path : {dir.file("missing/labels.txt"), dir.file("plain/labels.txt")}) {
        LinuxPrinter printer = printer_for(path);
        EXPECT_NE(0x90, printer.status(0)) << path;
        EXPECT_FALSE(printer.open_device()) << path;
    }
}

TEST(LinuxPrinter, CommandGetsTheLabelOnItsInput) {
    TemporaryDirectory dir;
    std::string out = dir.file("piped");
    LinuxPrinter printer = printer_for("|cat >> '" + out + "'");
    EXPECT_EQ(0x90, printer.status(0));
    print(printer, "abc\r\n\r\n");
    print(printer, "def\r\n");
    EXPECT_EQ(bytes_of("abc\r\n\r\ndef\r\n"), read_file(out));
}

TEST(LinuxPrinter, CommandThatEndsEarlyDoesNotEndTheProgram) {
    LinuxPrinter printer = printer_for("|true");
    ASSERT_TRUE(printer.open_device());
    std::vector<uint8_t> big(1 << 20, 'x');  // more than a pipe holds
    printer.write(big);
    printer.close_device();
    SUCCEED();
}

TEST(LinuxPrinter, CommandNotFoundIsNotReady) {
    LinuxPrinter printer = printer_for("|kova-no-such-command --flag");
    EXPECT_NE(0x90, printer.status(0));
}

TEST(LinuxPrinter, NoPrinterAndOtherPortsAreNotReady) {
    LinuxPrinter none{PrinterDestination{}};
    EXPECT_NE(0x90, none.status(0));
    EXPECT_FALSE(none.open_device());
    TemporaryDirectory dir;
    LinuxPrinter file = printer_for(dir.file("labels.txt"));
    EXPECT_NE(0x90, file.status(1));
}

}  // namespace
}  // namespace kova::linux_provider
