#pragma once
// The reason lines kova prints on standard error after its final message, for the endings its
// screens did not explain; each says what was wrong in the user's terms and, where it can,
// what would help.

#include <string>

#include "platform/linux/linux_drive.h"

namespace kova::linux_provider {

// `argument` (/D:x) named no drive A or B.
std::string bad_drive_letter_reason(const std::string& argument);

// The /F: name `name` found no archive file.
std::string archive_not_found_reason(const std::string& name);

// The file `name` holds no archive header.
std::string not_an_archive_reason(const std::string& name);

// The boot sector of the diskette in drive `letter` could not be read; `drive` is what stands
// in it, null for no drive.
std::string unreadable_diskette_reason(char letter, LinuxDrive* drive);

// Diskette `disk_number` of the archive file `name` was not counted as written because a read of
// the file failed with `error` (empty when not known).
std::string archive_read_reason(unsigned disk_number, const std::string& name,
                                const std::string& error);

// A write that was to make diskette `disk_number` (of the archive file `name`) in drive
// `letter` unusable failed; `drive` is what stands in it.
std::string not_made_unusable_reason(unsigned disk_number, const std::string& name, char letter,
                                     LinuxDrive* drive);

// The diskette in drive `letter` is one that the run wrote already; `drive` is what stands in it.
std::string written_already_reason(char letter, LinuxDrive* drive);

// A track or sector of the diskette in drive `letter` could not be written or read back, and
// the user gave up: the write protection of the diskette where it has one (the dialog only
// speaks of the drive); empty otherwise.
std::string drive_failure_reason(char letter, LinuxDrive* drive);

// No drive's type takes the image's `media_type` (1 360K, 2 1.2M, 3 720K, 4 1.44M; no drive
// type takes any other), shown as `media_name`; `a` and `b` stand in the drives, null where
// there is none.
std::string no_compatible_drive_reason(unsigned media_type, const std::string& media_name,
                                       LinuxDrive* a, LinuxDrive* b);

}  // namespace kova::linux_provider
