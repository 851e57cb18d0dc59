#include <memory>

#include "format/held_files.h"
#include "platform/linux/linux_drive.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/drive_input.h"
#include "tools/drive_writing.h"
#include "tools/interruption.h"
#include "tools/unusable_diskette.h"
#include "tools/write_source.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool write [OPTIONS] SOURCE DRIVE\n"
    "Writes a diskette in DRIVE (a block device: /dev/fd0, a USB floppy drive /dev/sdX, a loop\n"
    "device; or a diskette image file of the right size) from SOURCE, a diskette image of any\n"
    "of the seven sizes or an archive file (its data image as kova writes it, or with --label\n"
    "its label image). Every track is written, put on the medium, read back from it and\n"
    "compared byte for byte; a track that differs or cannot be written is written again. A\n"
    "diskette that still fails is made unusable as kova makes a failed diskette unusable (its\n"
    "FATs and root directories cleared, the boot track where that is not enough), so that it\n"
    "cannot pass for a good copy. SOURCE - reads standard input.\n"
    "\n"
    "The diskette must be of the image's format (the floppy driver's, else the device's size).\n"
    "One that holds files (its root directory has an entry in use), or whose files cannot be\n"
    "told, is not written over without --force.\n"
    "\n"
    "      --label        write the label image of the archive file SOURCE\n"
    "      --retries=N    write a track that fails N more times (default 3)\n"
    "      --force        write over a diskette that holds files\n"
    "  -q, --quiet        report nothing but errors\n"
    "\n"
    "A progress bar is drawn on standard error when it is a terminal. Ctrl-C stops before the\n"
    "next track and makes the diskette unusable. The exit code is 0 only when every track was\n"
    "read back identical, 1 when a track failed (the diskette made unusable), 4 when the drive\n"
    "could not be used.\n";

constexpr OptionSpec options[] = {
    {"label", false}, {"retries", true}, {"force", false}, {"quiet", false, 'q'}};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool write --help)");
}

// Refuses a diskette that is no diskette of the image's format, is write-protected, or holds
// files (unless `force`).
Status check_diskette(const std::string& path, Drive& drive, const WriteSource& source,
                      bool force) {
    const MediumGeometry medium = *drive.medium();
    if (!(medium == medium_of(*source.format))) {
        return Status::failure(exit_file_error, path + ": " + diskette_description(medium) +
                                                    ", but " + source.what + " is a " +
                                                    std::string(source.format->name) + " image");
    }
    if (drive.write_protected()) {
        return Status::failure(exit_file_error, path + ": the diskette is write-protected");
    }
    if (force) {
        return Status::good();
    }
    switch (files_held(
        [&drive](uint32_t first, std::span<uint8_t> buffer) {
            return drive.flush(FlushPoint::before_read) && drive.read_sectors(first, buffer);
        },
        medium.total_sectors())) {
        case HeldFiles::none:
            return Status::good();
        case HeldFiles::some:
            return Status::failure(exit_file_error,
                                   path + ": the diskette holds files; --force writes over them");
        case HeldFiles::not_known:
            return Status::failure(exit_file_error,
                                   path +
                                       ": whether the diskette holds files cannot be read; "
                                       "--force writes over it");
    }
    return Status::good();
}

// The reason a drive of the Linux provider gives for its last failed write, "" for none.
std::string write_reason(Drive& drive) {
    const auto* linux_drive = dynamic_cast<const linux_provider::LinuxDrive*>(&drive);
    const std::string reason = linux_drive ? linux_drive->write_error() : "";
    return reason.empty() ? "" : " (" + reason + ")";
}

Status write_diskette(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.size() != 2) {
        return usage(parsed.operands.size() < 2 ? "give a source and a drive"
                                                : "one source and one drive at a time");
    }
    const std::string& drive_path = parsed.operands[1];
    unsigned retries = default_retries;
    Status status = parse_retries(parsed, retries);
    WriteSource source;
    if (status.ok()) {
        status = read_write_source(parsed.operands[0], parsed.has("label"), output, source);
    }
    std::unique_ptr<Drive> drive;
    if (status.ok()) {
        status = open_diskette(output, drive_path, DriveUse::writing, drive);
    }
    if (status.ok()) {
        status = check_diskette(drive_path, *drive, source, parsed.has("force"));
    }
    if (!status.ok()) {
        return status;
    }
    const BootSectorBefore before = read_boot_sector(*drive);
    DriveWrite written;
    write_drive(*drive, source.image, retries, output, written);
    if (written.proved()) {
        if (!output.quiet) {
            output.report("kovatool write: " + drive_path + ": " + source.what +
                          " written and read back identical (" + std::string(source.format->name) +
                          ", " + std::to_string(written.tracks) + " tracks)");
        }
        return Status::good();
    }
    if (written.interrupted && !written.touched) {
        // Stopped before anything was written: the diskette is as it was, files and all.
        output.error(drive_path + ": stopped before the first track; the diskette is untouched");
        return interruption_status();
    }
    if (written.failed) {
        output.error(
            drive_path + ": " + failed_track_text(*written.failed) +
            (written.failed->failure == TrackFailure::not_written ? write_reason(*drive) : "") +
            ", after " + std::to_string(retries) + (retries == 1 ? " retry" : " retries"));
    } else if (!written.put_on_medium) {
        output.error(drive_path + ": the tracks written could not be put on the medium" +
                     write_reason(*drive));
    }
    const ClearingOutcome cleared = make_unusable(*drive, before, source.format->media_type);
    if (cleared.made_unusable()) {
        output.error(drive_path + ": the diskette was made unusable: DOS sees no files");
    } else if (written.tracks_written > 0) {
        output.error(drive_path +
                     ": the diskette could not be made unusable: it may still look like a good "
                     "copy");
    } else {
        output.error(drive_path +
                     ": the diskette could not be made unusable, but holds nothing of " +
                     source.what);
    }
    return written.interrupted ? interruption_status() : Status::failure(exit_damaged, "");
}

}  // namespace

int write_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool write", help, output, write_diskette);
}

}  // namespace kova::tool
