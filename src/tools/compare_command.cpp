#include <algorithm>
#include <memory>

#include "archive/image_reader.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/drive_input.h"
#include "tools/drive_reading.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_source.h"
#include "tools/json_text.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool compare [OPTIONS] ARCHIVE DISKETTE\n"
    "Compares the data image of an archive file, as kova writes it, with a diskette, track by\n"
    "track. DISKETTE is a drive (a block device: /dev/fd0, a USB floppy drive /dev/sdX, a loop\n"
    "device) or a diskette image file. One line for each track that differs (with its first\n"
    "differing byte) or cannot be read, and a summary line; the exit code is 0 only when every\n"
    "track is identical. A diskette of another format than the archive's is reported as such.\n"
    "ARCHIVE - or DISKETTE - is read from standard input.\n"
    "\n"
    "      --label        compare the archive's label image instead of its data image\n"
    "      --retries=N    read a track of a drive that cannot be read N more times (default 3)\n"
    "      --json         machine-readable output: one JSON object\n"
    "  -q, --quiet        report nothing but errors; the exit code tells\n"
    "\n"
    "A drive is read with direct I/O, one track at a time, with a progress bar on standard\n"
    "error when it is a terminal; a track that cannot be read, after its retries, is read\n"
    "sector by sector, and the sectors that cannot be read are named. A single-sided diskette\n"
    "(160K, 180K) has head 0 only: the head-1 tracks an archive carries for it are not\n"
    "compared.\n";

constexpr OptionSpec options[] = {
    {"label", false}, {"retries", true}, {"json", false}, {"quiet", false, 'q'}};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool compare --help)");
}

// A track of the diskette that is not what the archive holds.
struct TrackDifference {
    uint16_t cylinder = 0;
    uint16_t head = 0;
    std::vector<uint16_t> unreadable_sectors{};  // from 1; empty when the track was read whole
    std::vector<uint16_t> differing_sectors{};   // from 1, every one that holds a difference
    std::size_t first_byte = 0;                  // of the track, where it first differs
    uint8_t diskette_byte = 0;
    uint8_t archive_byte = 0;
    std::size_t bytes_differing = 0;
};

// Reads the diskette at `path` into `read`: a drive track by track once its geometry has been
// found to be `expected` (otherwise only the geometry), or a whole image file.
Status read_diskette(const std::string& path, const MediumGeometry& expected, unsigned retries,
                     ToolOutput& output, DriveRead& read) {
    std::unique_ptr<Drive> drive;
    Status status = open_drive(output, path, drive);
    if (!status.ok()) {
        return status;
    }
    if (drive) {
        read.geometry = *drive->medium();
        return read.geometry == expected ? read_drive(*drive, retries, output, read)
                                         : Status::good();
    }
    status = read_whole_file(path, read.image, largest_image_bytes, not_an_image_size());
    if (!status.ok()) {
        return status;
    }
    const DiskFormat* format = format_of_image_size(read.image.size());
    if (format == nullptr) {
        return Status::failure(exit_refused, path + ": " + std::to_string(read.image.size()) +
                                                 " bytes" + not_an_image_size());
    }
    read.geometry = medium_of(*format);
    return Status::good();
}

// Every track of `diskette` that is not the archive's `image` (of the diskette's geometry).
std::vector<TrackDifference> compare_tracks(const DriveRead& diskette,
                                            const std::vector<uint8_t>& image) {
    const MediumGeometry& geometry = diskette.geometry;
    const std::size_t track_bytes = std::size_t{geometry.sectors_per_track} * 512;
    std::vector<TrackDifference> differences;
    for (uint16_t cylinder = 0; cylinder < geometry.cylinders; ++cylinder) {
        for (uint16_t head = 0; head < geometry.heads; ++head) {
            TrackDifference difference{cylinder, head};
            for (const SectorPlace& place : diskette.unreadable) {
                if (place.cylinder == cylinder && place.head == head) {
                    difference.unreadable_sectors.push_back(place.sector);
                }
            }
            if (!difference.unreadable_sectors.empty()) {
                differences.push_back(difference);
                continue;
            }
            // The archive holds two tracks to a cylinder whatever the diskette's heads.
            const uint8_t* ours = image.data() + (std::size_t{cylinder} * 2 + head) * track_bytes;
            const uint8_t* theirs = diskette.image.data() +
                                    (std::size_t{cylinder} * geometry.heads + head) * track_bytes;
            const auto [at, archive_at] = std::mismatch(theirs, theirs + track_bytes, ours);
            if (at == theirs + track_bytes) {
                continue;
            }
            difference.first_byte = static_cast<std::size_t>(at - theirs);
            difference.diskette_byte = *at;
            difference.archive_byte = *archive_at;
            for (std::size_t i = difference.first_byte; i < track_bytes; ++i) {
                if (theirs[i] != ours[i]) {
                    ++difference.bytes_differing;
                    const auto sector = static_cast<uint16_t>(i / 512 + 1);
                    if (difference.differing_sectors.empty() ||
                        difference.differing_sectors.back() != sector) {
                        difference.differing_sectors.push_back(sector);
                    }
                }
            }
            differences.push_back(difference);
        }
    }
    return differences;
}

std::string hex8(uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}

// "sector 3", "sectors 3 and 7", "sectors 3, 5 and 7"
std::string sector_list(const std::vector<uint16_t>& sectors) {
    std::string text = sectors.size() == 1 ? "sector " : "sectors ";
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        text += (i == 0                    ? ""
                 : i + 1 == sectors.size() ? " and "
                                           : ", ") +
                std::to_string(sectors[i]);
    }
    return text;
}

std::string difference_text(const TrackDifference& difference) {
    const std::string track = track_name(std::size_t{difference.cylinder} * 2 + difference.head);
    if (!difference.unreadable_sectors.empty()) {
        return track + ": " + sector_list(difference.unreadable_sectors) + " cannot be read";
    }
    const std::size_t count = difference.bytes_differing;
    return track + ": " + std::to_string(count) + (count == 1 ? " byte differs" : " bytes differ") +
           ", the first at byte " + std::to_string(difference.first_byte) + " (sector " +
           std::to_string(difference.first_byte / 512 + 1) +
           "): " + hex8(difference.diskette_byte) + " where the archive holds " +
           hex8(difference.archive_byte) +
           (difference.differing_sectors.size() > 1
                ? "; they are in " + sector_list(difference.differing_sectors)
                : "");
}

struct Comparison {
    std::string archive;
    std::string diskette;
    bool label = false;
    const DiskFormat* format = nullptr;
    MediumGeometry diskette_geometry{};
    bool same_format = false;
    std::size_t tracks = 0;
    std::vector<TrackDifference> differences;
    std::vector<std::string> notes;

    bool identical() const { return same_format && differences.empty(); }
    std::size_t unreadable() const {
        return static_cast<std::size_t>(
            std::count_if(differences.begin(), differences.end(),
                          [](const TrackDifference& d) { return !d.unreadable_sectors.empty(); }));
    }
};

std::string image_of(const Comparison& comparison) {
    return (comparison.label ? "the label image of " : "") + comparison.archive;
}

void write_text(ToolOutput& output, const Comparison& comparison) {
    if (!comparison.same_format) {
        output.report("kovatool compare: " + comparison.diskette + ": " +
                      diskette_description(comparison.diskette_geometry) + ", but " +
                      comparison.archive + " holds a " + std::string(comparison.format->name) +
                      (comparison.label ? " label image" : " image"));
        return;
    }
    for (const TrackDifference& difference : comparison.differences) {
        output.report(comparison.diskette + ": " + difference_text(difference));
    }
    const std::size_t unreadable = comparison.unreadable();
    const std::size_t different = comparison.differences.size() - unreadable;
    std::string summary = "kovatool compare: " + comparison.diskette + " against " +
                          image_of(comparison) + " (" + std::string(comparison.format->name) +
                          "): " + std::to_string(comparison.tracks) + " tracks, " +
                          std::to_string(comparison.tracks - comparison.differences.size()) +
                          " identical";
    if (!comparison.differences.empty()) {
        summary += ", " + std::to_string(different) + " different, " + std::to_string(unreadable) +
                   " unreadable";
    }
    output.report(summary);
}

// "[3, 7]"
std::string json_numbers(const std::vector<uint16_t>& numbers) {
    std::string json = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        json += (i ? ", " : "") + std::to_string(numbers[i]);
    }
    return json + "]";
}

void write_json(std::ostream& out, const Comparison& comparison) {
    const MediumGeometry& geometry = comparison.diskette_geometry;
    const DiskFormat* diskette_format = format_of_medium(geometry);
    out << "{" << json_name_member("archive", comparison.archive)
        << ", \"image\": " << (comparison.label ? "\"label\"" : "\"data\"") << ", "
        << json_name_member("diskette", comparison.diskette)
        << ", \"format\": " << json_string(comparison.format->name) << ", \"diskette_format\": "
        << (diskette_format ? json_string(diskette_format->name) : "null")
        << ", \"diskette_geometry\": {\"cylinders\": " << geometry.cylinders
        << ", \"heads\": " << geometry.heads
        << ", \"sectors_per_track\": " << geometry.sectors_per_track << "}"
        << ", \"same_format\": " << (comparison.same_format ? "true" : "false")
        << ", \"tracks\": " << comparison.tracks
        << ", \"identical_tracks\": " << comparison.tracks - comparison.differences.size()
        << ", \"different\": [";
    const char* separator = "";
    for (const TrackDifference& d : comparison.differences) {
        if (d.unreadable_sectors.empty()) {
            out << separator << "{\"cylinder\": " << d.cylinder << ", \"head\": " << d.head
                << ", \"first_byte\": " << d.first_byte
                << ", \"sector\": " << d.first_byte / 512 + 1
                << ", \"diskette_byte\": " << unsigned{d.diskette_byte}
                << ", \"archive_byte\": " << unsigned{d.archive_byte}
                << ", \"bytes_differing\": " << d.bytes_differing
                << ", \"sectors\": " << json_numbers(d.differing_sectors) << "}";
            separator = ", ";
        }
    }
    out << "], \"unreadable\": [";
    separator = "";
    for (const TrackDifference& d : comparison.differences) {
        if (!d.unreadable_sectors.empty()) {
            out << separator << "{\"cylinder\": " << d.cylinder << ", \"head\": " << d.head
                << ", \"sectors\": " << json_numbers(d.unreadable_sectors) << "}";
            separator = ", ";
        }
    }
    out << "], \"notes\": " << json_list(comparison.notes)
        << ", \"identical\": " << (comparison.identical() ? "true" : "false") << "}\n";
}

// Compares the diskette with the archive and reports it; a failure when it cannot.
Status compare_diskette(const ParsedArguments& parsed, ToolOutput& output, Comparison& comparison) {
    if (parsed.operands.size() != 2) {
        return usage(parsed.operands.size() < 2 ? "give an archive and a diskette"
                                                : "one archive and one diskette at a time");
    }
    comparison.archive = parsed.operands[0];
    comparison.diskette = parsed.operands[1];
    comparison.label = parsed.has("label");
    if (comparison.archive == standard_stream && comparison.diskette == standard_stream) {
        return usage("standard input (-) can be read only once");
    }
    unsigned retries = default_retries;
    Status status = parse_retries(parsed, retries);
    std::vector<uint8_t> buffer;
    FileSource source(buffer);
    if (status.ok()) {
        status = source.open(comparison.archive);
    }
    if (!status.ok()) {
        return status;
    }
    const ArchiveRead archive = read_archive(source);
    if (!source.status().ok()) {
        return source.status();
    }
    const bool quiet = parsed.has("quiet");
    const bool json = parsed.has("json");
    const ImageRead* image =
        comparison.label ? (archive.label ? &*archive.label : nullptr) : &archive.data;
    if (image == nullptr && archive.data.signature && archive.data.fault == ImageFault::none) {
        return Status::failure(exit_refused, comparison.archive + ": holds no label image");
    }
    // What kova writes of this image: a file it opens, the image read through and proved.
    const bool written = image != nullptr && archive.data.signature && image->complete();
    for (const std::string& fault : describe_archive_faults(archive)) {
        output.error(comparison.archive + ": " + fault);
    }
    if (!written) {
        return Status::failure(exit_damaged, comparison.archive + ": damaged, nothing compared");
    }
    comparison.notes = describe_archive_notes(archive);
    if (!quiet && !json) {
        for (const std::string& note : comparison.notes) {
            output.error(comparison.archive + ": note: " + note);
        }
    }
    comparison.format = format_of_media_type(archive.data.header.media_type());
    const MediumGeometry expected = medium_of(*comparison.format);

    DriveRead diskette;
    status = read_diskette(comparison.diskette, expected, retries, output, diskette);
    if (status.ok() && nothing_read(diskette)) {
        status =
            Status::failure(exit_file_error, comparison.diskette + ": the diskette cannot be read");
    }
    if (!status.ok()) {
        return status;
    }
    comparison.diskette_geometry = diskette.geometry;
    comparison.same_format = diskette.geometry == expected;
    if (comparison.same_format) {
        comparison.tracks = std::size_t{expected.cylinders} * expected.heads;
        comparison.differences = compare_tracks(diskette, image->image);
    }
    if (!quiet && json) {
        write_json(output.out, comparison);
    } else if (!quiet) {
        write_text(output, comparison);
    }
    // Every difference is in the report already. Sectors that cannot be read tell of a diskette
    // that could not be read, as they do for pack.
    return comparison.identical()        ? Status::good()
           : comparison.unreadable() > 0 ? Status::failure(exit_file_error, "")
                                         : Status::failure(exit_damaged, "");
}

Status compare(const ParsedArguments& parsed, ToolOutput& output) {
    Comparison comparison;
    Status status = compare_diskette(parsed, output, comparison);
    // A script that asked for JSON gets an object whenever the comparison could not be made.
    if (!status.message.empty() && parsed.has("json") && !parsed.has("quiet")) {
        output.out << "{" << json_name_member("archive", comparison.archive) << ", "
                   << json_name_member("diskette", comparison.diskette)
                   << ", \"error\": " << json_string(status.message) << "}\n";
    }
    return status;
}

}  // namespace

int compare_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool compare", help, output, compare);
}

}  // namespace kova::tool
