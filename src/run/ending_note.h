#pragma once
// Why a run ended where its screens said nothing of the reason (a drive that could not be read,
// an option refused without a message): noted where it happens, so that the provider can tell
// the user after the final message.

#include <cstdint>
#include <string>

namespace kova {

enum class EndingCause : uint8_t {
    none,
    bad_drive_letter,     // /D: named no drive A or B; `name` is the argument
    archive_not_found,    // single-file mode found no file; `name` is the /F: name
    not_an_archive,       // the file `name` holds no archive header; its diskette is passed over
    diskette_unreadable,  // the boot sector in drive `drive_letter` could not be read
    no_compatible_drive,  // no drive's type takes the image's `media_type`
    drive_failed,         // the diskette in drive `drive_letter` failed a write or read-back
    // Diskette `disk_number` of the archive file `name` was not counted as written because a
    // read of that file failed during its transfer.
    archive_read_failed,
    // A write that was to make diskette `disk_number` (of `name`) in drive `drive_letter`
    // unusable failed: it may still look like a good copy.
    not_made_unusable,
    // The diskette in drive `drive_letter` is one this run wrote already.
    diskette_written_already,
};

struct EndingNote {
    EndingCause cause = EndingCause::none;
    std::string name;
    char drive_letter = 0;
    uint16_t media_type = 0;
    uint16_t disk_number = 0;
};

// Notes in `ending` (the run's, in FrameState) why the run may end unexplained; a later note
// replaces an earlier one, but for a diskette that could not be made unusable, which the user
// must hear of whatever came after.
void note_ending(EndingNote& ending, EndingNote note);

}  // namespace kova
