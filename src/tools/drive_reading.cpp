#include "tools/drive_reading.h"

#include <algorithm>
#include <span>

#include "tools/fault_text.h"
#include "tools/interruption.h"
#include "tools/progress_bar.h"

namespace kova::tool {
namespace {

constexpr std::size_t sector_bytes = 512;

// "cylinder 3 head 1"; track_name counts tracks as an archive does, two to a cylinder.
std::string place_name(uint16_t cylinder, uint16_t head) {
    return track_name(std::size_t{cylinder} * 2 + head);
}

}  // namespace

std::string sector_name(const SectorPlace& place) {
    return place_name(place.cylinder, place.head) + " sector " + std::to_string(place.sector);
}

bool nothing_read(const DriveRead& read) {
    return read.geometry.total_sectors() > 0 &&
           read.unreadable.size() == read.geometry.total_sectors();
}

Status read_drive(Drive& drive, unsigned retries, ToolOutput& output, DriveRead& read) {
    read.geometry = drive.medium().value_or(MediumGeometry{});
    const MediumGeometry& geometry = read.geometry;
    const std::size_t track_bytes = std::size_t{geometry.sectors_per_track} * sector_bytes;
    const std::size_t tracks = std::size_t{geometry.cylinders} * geometry.heads;
    read.image.assign(tracks * track_bytes, 0);
    read.unreadable.clear();
    // The longest text: "cylinder 79 head 1, sector 18 alone, 160 left", or a retry of 100.
    ProgressBar bar(output, true, 46);
    for (std::size_t track = 0; track < tracks; ++track) {
        const auto cylinder = static_cast<uint16_t>(track / geometry.heads);
        const auto head = static_cast<uint16_t>(track % geometry.heads);
        const auto first = static_cast<uint32_t>(track * geometry.sectors_per_track);
        const std::span<uint8_t> bytes(read.image.data() + track * track_bytes, track_bytes);
        const std::string place = place_name(cylinder, head);
        const std::string left = ", " + std::to_string(tracks - track) + " left";
        bool whole = false;
        for (unsigned attempt = 0; attempt <= retries && !whole; ++attempt) {
            if (interrupted()) {
                return interruption_status();
            }
            bar.draw_text(track, tracks,
                          place +
                              (attempt == 0 ? ""
                                            : ", retry " + std::to_string(attempt) + " of " +
                                                  std::to_string(retries)) +
                              left);
            whole = drive.read_sectors(first, bytes);
        }
        if (whole) {
            continue;
        }
        // The drive gave up on the track as a whole: each sector on its own shows which of
        // them cannot be read, and saves the others.
        for (uint16_t sector = 0; sector < geometry.sectors_per_track; ++sector) {
            if (interrupted()) {
                return interruption_status();
            }
            bar.draw_text(track, tracks,
                          place + ", sector " + std::to_string(sector + 1) + " alone" + left);
            const std::span<uint8_t> one = bytes.subspan(sector * sector_bytes, sector_bytes);
            if (!drive.read_sectors(first + sector, one)) {
                std::fill(one.begin(), one.end(), uint8_t{0});
                read.unreadable.push_back({cylinder, head, static_cast<uint16_t>(sector + 1)});
            }
        }
    }
    bar.draw_text(tracks, tracks, std::to_string(tracks) + " tracks read");
    return Status::good();
}

}  // namespace kova::tool
