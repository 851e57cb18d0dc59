#include "platform/linux/ending_reasons.h"

#include <sys/stat.h>

#include <optional>

#include "platform/linux/dos_paths.h"
#include "platform/linux/drive_types.h"
#include "platform/linux/echoed_text.h"

namespace kova::linux_provider {
namespace {

std::string drive_name(char letter) {
    return std::string("drive ") + letter + ":";
}

// "drive A: (PATH)", the diskette's path where there is a drive.
std::string drive_and_path(char letter, LinuxDrive* drive) {
    return drive_name(letter) +
           (drive != nullptr ? " (" + echoed(drive->diskette_path()) + ")" : "");
}

std::string option_letter(char letter) {
    return std::string(1, static_cast<char>(letter - 'A' + 'a'));
}

// The format of a medium as the options name sizes: 360K, 1.2M, ...
std::string format_name(const MediumGeometry& medium) {
    unsigned kbytes = medium.total_sectors() / 2;
    return kbytes == 1200 ? "1.2M" : kbytes == 1440 ? "1.44M" : std::to_string(kbytes) + "K";
}

// Whether drive `drive` could be given the type that takes `media_type` as it is: empty, or
// holding a diskette of that format.
bool fits_with_its_type_changed(LinuxDrive& drive, unsigned media_type) {
    std::optional<MediumGeometry> medium = drive.medium();
    return !medium || native_drive_type(*medium) == media_type;
}

}  // namespace

std::string bad_drive_letter_reason(const std::string& argument) {
    return echoed(argument) + " names no drive kova writes to: only /D:A and /D:B";
}

std::string archive_not_found_reason(const std::string& name) {
    if (name.empty()) {
        return "no archive file was named: /F:NAME names one";
    }
    std::optional<std::string> found = resolve_dos_path(name);
    struct stat info {};
    if (!found || stat(found->c_str(), &info) != 0) {
        return "there is no file " + echoed(name);
    }
    if (!S_ISREG(info.st_mode)) {
        return echoed(*found) + " is not a regular file";
    }
    return echoed(*found) + " cannot be read";
}

std::string not_an_archive_reason(const std::string& name) {
    return echoed(name) + " is not a KOVA archive file";
}

std::string unreadable_diskette_reason(char letter, LinuxDrive* drive) {
    if (drive == nullptr) {
        return "there is no " + drive_name(letter) + "; --drive-" + option_letter(letter) +
               "=PATH puts one there";
    }
    std::string why = drive->why_empty();
    if (!why.empty()) {
        return drive_name(letter) + (drive->holds_no_medium() ? " is empty: " : " ") + echoed(why);
    }
    std::optional<MediumGeometry> medium = drive->medium();
    uint8_t type = drive->drive_type();
    if (medium && !drive_reads_medium(type, *medium)) {
        return drive_name(letter) + " is a " + drive_type_name(type) +
               " drive and cannot read the " + format_name(*medium) + " diskette " +
               echoed(drive->diskette_path()) + "; --type-" + option_letter(letter) + "=" +
               drive_type_name(native_drive_type(*medium)) + " makes it one that can";
    }
    return "the diskette in " + drive_and_path(letter, drive) + " cannot be read";
}

std::string archive_read_reason(unsigned disk_number, const std::string& name,
                                const std::string& error) {
    return "diskette #" + std::to_string(disk_number) + " was not counted as written: a read of " +
           echoed(name) + " failed" + (error.empty() ? "" : " (" + echoed(error) + ")");
}

std::string not_made_unusable_reason(unsigned disk_number, const std::string& name, char letter,
                                     LinuxDrive* drive) {
    std::string why;
    if (drive != nullptr) {
        if (std::string error = drive->write_error(); !error.empty()) {
            why = ": writing to it failed (" + echoed(error) + ")";
        }
    }
    return "diskette #" + std::to_string(disk_number) + " of " + echoed(name) + " in " +
           drive_and_path(letter, drive) +
           " could not be made unusable and may still look like a good copy" + why;
}

std::string written_already_reason(char letter, LinuxDrive* drive) {
    return "the diskette in " + drive_and_path(letter, drive) +
           " was written earlier in this run and was not written again";
}

std::string drive_failure_reason(char letter, LinuxDrive* drive) {
    if (drive != nullptr && drive->write_protected()) {
        return drive_name(letter) + " the diskette is write-protected";
    }
    return "";
}

std::string no_compatible_drive_reason(unsigned media_type, const std::string& media_name,
                                       LinuxDrive* a, LinuxDrive* b) {
    if (media_type < drive_type_360k || media_type > drive_type_1440k) {
        return "no type of drive writes " + media_name + " diskettes";
    }
    std::string drives;
    char fitting = 0;  // the first drive that a type option alone makes one that does
    char present = 0;
    for (auto [letter, drive] : {std::pair{'A', a}, std::pair{'B', b}}) {
        drives += drives.empty() ? "" : ", ";
        if (drive == nullptr) {
            drives += "there is no " + drive_name(letter);
            continue;
        }
        drives += drive_name(letter) + " is a " + drive_type_name(drive->drive_type()) + " drive";
        present = present != 0 ? present : letter;
        if (fitting == 0 && fits_with_its_type_changed(*drive, media_type)) {
            fitting = letter;
        }
    }
    char hint = fitting != 0 ? fitting : present;
    std::string type = drive_type_name(static_cast<uint8_t>(media_type));
    std::string help = hint == 0 ? "--drive-a=PATH --type-a=" + type + " gives one"
                                 : "--type-" + option_letter(hint) + "=" + type + " makes " +
                                       drive_name(hint) + " one";
    return "no drive takes " + media_name + " diskettes (" + drives + "); " + help;
}

}  // namespace kova::linux_provider
