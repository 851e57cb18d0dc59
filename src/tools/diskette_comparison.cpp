#include "tools/diskette_comparison.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "format/image_reader.h"
#include "tools/drive_input.h"
#include "tools/drive_reading.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_source.h"
#include "tools/json_text.h"

namespace kova::tool {
namespace {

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

// Every track of `diskette` that is not the archive's `image` (of the diskette's geometry), and
// in `map` the state of every sector: one that cannot be read is unreadable, one that holds a
// byte of difference differing, also on a track with sectors that cannot be read.
std::vector<TrackDifference> compare_tracks(const DriveRead& diskette,
                                            const std::vector<uint8_t>& image, SectorMap& map) {
    const MediumGeometry& geometry = diskette.geometry;
    const std::size_t track_bytes = std::size_t{geometry.sectors_per_track} * 512;
    std::vector<TrackDifference> differences;
    for (uint16_t cylinder = 0; cylinder < geometry.cylinders; ++cylinder) {
        for (uint16_t head = 0; head < geometry.heads; ++head) {
            TrackDifference difference{cylinder, head};
            // The archive holds two tracks to a cylinder whatever the diskette's heads.
            const uint8_t* ours = image.data() + (std::size_t{cylinder} * 2 + head) * track_bytes;
            const uint8_t* theirs = diskette.image.data() +
                                    (std::size_t{cylinder} * geometry.heads + head) * track_bytes;
            for (uint16_t sector = 1; sector <= geometry.sectors_per_track; ++sector) {
                const std::size_t on_track = std::size_t{sector - 1u} * 512;
                if (!std::equal(theirs + on_track, theirs + on_track + 512, ours + on_track)) {
                    map.at(cylinder, head, sector) = SectorState::differing;
                    difference.differing_sectors.push_back(sector);
                }
            }
            for (const SectorPlace& place : diskette.unreadable) {
                if (place.cylinder == cylinder && place.head == head) {
                    map.at(cylinder, head, place.sector) = SectorState::unreadable;
                    difference.unreadable_sectors.push_back(place.sector);
                }
            }
            // A track not read whole is told by its unreadable sectors alone; the map shows the
            // rest.
            if (!difference.unreadable_sectors.empty()) {
                difference.differing_sectors.clear();
                differences.push_back(difference);
                continue;
            }
            if (difference.differing_sectors.empty()) {
                continue;
            }
            const std::size_t from = std::size_t{difference.differing_sectors.front() - 1u} * 512;
            const auto [at, archive_at] =
                std::mismatch(theirs + from, theirs + track_bytes, ours + from);
            difference.first_byte = static_cast<std::size_t>(at - theirs);
            difference.diskette_byte = *at;
            difference.archive_byte = *archive_at;
            for (uint16_t sector : difference.differing_sectors) {
                const std::size_t on_track = std::size_t{sector - 1u} * 512;
                for (std::size_t i = on_track; i < on_track + 512; ++i) {
                    difference.bytes_differing += theirs[i] != ours[i];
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

// "[3, 7]"
std::string json_numbers(const std::vector<uint16_t>& numbers) {
    std::string json = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        json += (i ? ", " : "") + std::to_string(numbers[i]);
    }
    return json + "]";
}

}  // namespace

std::size_t Comparison::unreadable() const {
    return static_cast<std::size_t>(
        std::count_if(differences.begin(), differences.end(),
                      [](const TrackDifference& d) { return !d.unreadable_sectors.empty(); }));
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

std::string other_format_text(const Comparison& comparison) {
    return comparison.diskette + ": " + diskette_description(comparison.diskette_geometry) +
           ", but " + comparison.archive + " holds a " + std::string(comparison.format->name) +
           (comparison.label ? " label image" : " image");
}

std::string json_comparison_members(const Comparison& comparison) {
    std::ostringstream out;
    const MediumGeometry& geometry = comparison.diskette_geometry;
    const DiskFormat* diskette_format = format_of_medium(geometry);
    out << json_name_member("archive", comparison.archive)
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
    out << "], \"track_states\": "
        << (comparison.same_format ? json_track_states(comparison.map) : "null")
        << ", \"notes\": " << json_list(comparison.notes)
        << ", \"identical\": " << (comparison.identical() ? "true" : "false");
    return out.str();
}

Status compare_diskette(unsigned retries, bool quiet_notes, ToolOutput& output,
                        Comparison& comparison) {
    std::vector<uint8_t> buffer;
    FileSource source(buffer);
    Status status = source.open(comparison.archive);
    if (!status.ok()) {
        return status;
    }
    const ArchiveRead archive = read_archive(source);
    if (!source.status().ok()) {
        return source.status();
    }
    const ImageRead* image =
        comparison.label ? (archive.label ? &*archive.label : nullptr) : &archive.data;
    if (image == nullptr && archive.data.signature && archive.data.fault == ImageFault::none) {
        comparison.label_missing = true;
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
    if (!quiet_notes) {
        for (const std::string& note : comparison.notes) {
            output.error(comparison.archive + ": note: " + note);
        }
    }
    comparison.format = format_of_media_type(archive.data.header.media_type());
    const MediumGeometry expected = medium_of(*comparison.format);

    DriveRead diskette;
    status = read_diskette(comparison.diskette, expected, retries, output, diskette);
    if (status.ok()) {
        status = check_something_read(comparison.diskette, diskette);
    }
    if (!status.ok()) {
        return status;
    }
    comparison.diskette_geometry = diskette.geometry;
    comparison.same_format = diskette.geometry == expected;
    if (comparison.same_format) {
        comparison.tracks = std::size_t{expected.cylinders} * expected.heads;
        comparison.map = SectorMap(MapKind::comparison, diskette.geometry);
        comparison.differences = compare_tracks(diskette, image->image, comparison.map);
    }
    return Status::good();
}

}  // namespace kova::tool
