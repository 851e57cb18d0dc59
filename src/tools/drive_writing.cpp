#include "tools/drive_writing.h"

#include <functional>
#include <numeric>
#include <vector>

#include "tools/drive_reading.h"
#include "tools/interruption.h"
#include "tools/progress_bar.h"

namespace kova::tool {
namespace {

constexpr std::size_t sector_bytes = 512;

// One attempt at a track: written, put on the medium, read back into `back` and compared.
std::optional<FailedTrack> attempt_track(Drive& drive, uint32_t first,
                                         std::span<const uint8_t> track, std::span<uint8_t> back,
                                         DriveWrite& result) {
    FailedTrack failed;
    result.touched = true;
    if (!drive.write_sectors(first, track)) {
        return failed;
    }
    ++result.tracks_written;
    // The medium, not a cache, must answer the read-back.
    if (!drive.flush(FlushPoint::before_read) || !drive.read_sectors(first, back)) {
        failed.failure = TrackFailure::not_read_back;
        return failed;
    }
    failed.bytes_differing = static_cast<std::size_t>(
        std::inner_product(track.begin(), track.end(), back.begin(), std::size_t{0}, std::plus<>(),
                           std::not_equal_to<>()));
    if (failed.bytes_differing > 0) {
        failed.failure = TrackFailure::read_back_different;
        return failed;
    }
    return std::nullopt;
}

}  // namespace

std::string failed_track_text(const FailedTrack& track) {
    const std::string place = track_place_name(track.cylinder, track.head);
    switch (track.failure) {
        case TrackFailure::not_written:
            return place + " cannot be written";
        case TrackFailure::not_read_back:
            return place + " cannot be read back";
        case TrackFailure::read_back_different:
            return place + " reads back with " + std::to_string(track.bytes_differing) +
                   (track.bytes_differing == 1 ? " byte different" : " bytes different");
    }
    return place;
}

void write_drive(Drive& drive, std::span<const uint8_t> image, unsigned retries, ToolOutput& output,
                 DriveWrite& result) {
    const MediumGeometry geometry = drive.medium().value_or(MediumGeometry{});
    const std::size_t track_bytes = std::size_t{geometry.sectors_per_track} * sector_bytes;
    result.tracks = std::size_t{geometry.cylinders} * geometry.heads;
    std::vector<uint8_t> back(track_bytes);
    // The longest text: "cylinder 79 head 1, retry 100 of 100, 160 left".
    ProgressBar bar(output, true, 46);
    for (std::size_t track = 0; track < result.tracks; ++track) {
        const auto cylinder = static_cast<uint16_t>(track / geometry.heads);
        const auto head = static_cast<uint16_t>(track % geometry.heads);
        const auto first = static_cast<uint32_t>(track * geometry.sectors_per_track);
        const std::span<const uint8_t> bytes = image.subspan(track * track_bytes, track_bytes);
        std::optional<FailedTrack> failed;
        for (unsigned attempt = 0; attempt <= retries; ++attempt) {
            if (interrupted()) {
                result.interrupted = true;
                return;
            }
            bar.draw_text(track, result.tracks,
                          track_place_name(cylinder, head) +
                              (attempt == 0 ? ""
                                            : ", retry " + std::to_string(attempt) + " of " +
                                                  std::to_string(retries)) +
                              ", " + std::to_string(result.tracks - track) + " left");
            failed = attempt_track(drive, first, bytes, back, result);
            if (!failed) {
                break;
            }
        }
        if (failed) {
            failed->cylinder = cylinder;
            failed->head = head;
            result.failed = failed;
            return;
        }
        ++result.tracks_proved;
    }
    bar.draw_text(result.tracks, result.tracks,
                  std::to_string(result.tracks) + " tracks written and read back");
    result.put_on_medium = drive.flush(FlushPoint::track_layout_set);
}

}  // namespace kova::tool
