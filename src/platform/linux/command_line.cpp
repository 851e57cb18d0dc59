#include "platform/linux/command_line.h"

#include "platform/linux/drive_setup.h"
#include "platform/linux/drive_types.h"

namespace kova::linux_provider {
namespace {

Result<CommandLine> refused(std::string error) {
    return {{}, std::move(error)};
}

}  // namespace

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments) {
    Result<CommandLine> result;
    LinuxOptions& options = result.value.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0) {
            options.dos_arguments.push_back(argument);
            continue;
        }
        if (argument == "--help") {
            result.value.action = CommandLine::Action::help;
            return result;
        }
        if (argument == "--version") {
            result.value.action = CommandLine::Action::version;
            return result;
        }
        std::size_t equals = argument.find('=');
        std::string name = argument.substr(0, equals);
        if (name == "--help" || name == "--version") {
            return refused(name + " takes no value");
        }
        bool known = name == "--drive-a" || name == "--drive-b" || name == "--type-a" ||
                     name == "--type-b" || name == "--drive-delay" || name == "--printer";
        if (!known) {
            return refused("unknown option '" + name + "'");
        }
        // The value follows the "=", or, as getopt_long takes it, is the next argument.
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (value.empty()) {
            return refused(name + " needs a value: " + name + "=VALUE or " + name + " VALUE");
        }
        if (name == "--drive-a" || name == "--drive-b") {
            (name == "--drive-a" ? options.drive_a : options.drive_b) = value;
        } else if (name == "--type-a" || name == "--type-b") {
            std::optional<uint8_t> type = parse_drive_type(value);
            if (!type) {
                return refused("bad drive type '" + value + "' for " + name +
                               " (none, 360K, 1.2M, 720K, 1.44M, or a number 0 to 15)");
            }
            (name == "--type-a" ? options.type_a : options.type_b) = type;
        } else if (name == "--drive-delay") {
            std::optional<std::chrono::milliseconds> delay = parse_drive_delay(value);
            if (!delay) {
                return refused("bad delay '" + value +
                               "' for --drive-delay (milliseconds, 0 to 10000)");
            }
            options.drive_delay_ms = static_cast<int>(delay->count());
        } else {
            if (value == "|") {
                return refused("--printer=| needs a command after the '|'");
            }
            options.printer = value;
        }
    }
    return result;
}

const char* usage_text() {
    return R"(Usage: kova [OPTION]... [/L] [/LO] [/D:x] [/F:name]
Rebuilds diskettes from the archive set in the current directory: writes each
diskette track by track, reads it back and checks it against the archive's
checksum, and makes a diskette that failed unusable.

DOS options (letters in either case):
  /L              after each data diskette, offer its laser-label diskette
  /LO             write only the laser-label diskettes
  /D:x            write one archive file only (with /F:), x = A or B
  /F:name         write the one archive file `name` (\ or / in paths)

Drives and printer:
  --drive-a=PATH  what stands in drive A:
                    an image file: a diskette, its size giving its format
                      (160K, 180K, 320K, 360K, 720K, 1.2M or 1.44M); a missing
                      file is an empty drive, a file without write permission
                      a write-protected diskette;
                    a block device (/dev/fd0, a USB floppy, a loop device):
                      a real drive, every track read back from the medium;
                    a directory: a stack of blank diskette images, taken in
                      name order (images that hold files, links and other
                      files are passed over); a diskette written and
                      verified is renamed after its archive file
                      (NAME._01.img, NAME._01.label.img)
                  without it, /dev/fd0 where it exists
  --drive-b=PATH  the same for drive B: (default /dev/fd1 where it exists)
  --type-a=T      the type of drive A: as the CMOS reports it: none, 360K,
                  1.2M, 720K, 1.44M, or a number 0 to 15; by default the
                  floppy driver's, else /dev/nvram's for the PC's own drives,
                  else the type that takes the image's format (1.44M for an
                  empty drive and other block devices)
  --type-b=T      the same for drive B:
  --drive-delay=MS  image and stack drives take MS milliseconds per track
                  (0 to 10000, default 0), so that the progress can be watched
  --printer=DEST  where LPT1 goes: a device or file (bytes appended), or
                  |COMMAND (the label piped to it, for example '|lp');
                  by default |lp where lp is on the PATH, else /dev/usb/lp0
                  or /dev/lp0 where one exists, else no printer

A value may also follow its option as the next argument (--drive-a PATH).
F9 on the media summary runs COMSPEC, else SHELL, else /bin/sh.

  --help          show this text and exit
  --version       show the version and exit

Exit code: 0 when every diskette was written and verified, 1 or 2 otherwise.
)";
}

}  // namespace kova::linux_provider
