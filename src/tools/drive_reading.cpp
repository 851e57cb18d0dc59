#include "tools/drive_reading.h"

#include <algorithm>
#include <span>

#include "tools/fault_text.h"
#include "tools/interruption.h"
#include "tools/progress_bar.h"

namespace kova::tool {

std::string track_place_name(uint16_t cylinder, uint16_t head) {
    // track_name counts tracks as an archive does, two to a cylinder.
    return track_name(std::size_t{cylinder} * 2 + head);
}

std::string sector_count(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " sector" : " sectors");
}

std::string sector_name(const SectorPlace& place) {
    return track_place_name(place.cylinder, place.head) + " sector " + std::to_string(place.sector);
}

Status check_something_read(const std::string& path, const DriveRead& read) {
    if (read.geometry.total_sectors() > 0 &&
        read.unreadable.size() == read.geometry.total_sectors()) {
        return Status::failure(exit_file_error, path + ": the diskette cannot be read");
    }
    return Status::good();
}

namespace {

constexpr std::size_t sector_bytes = 512;

// A run of sectors of one track, read in one request.
struct SectorRun {
    std::size_t track;
    uint16_t first;  // counted from 0 on the track
    uint16_t count;
};

// Reads the runs into read.image, which holds the whole diskette: each run with its retries,
// then sector by sector, naming in read.unreadable what cannot be read.
Status read_runs(Drive& drive, unsigned retries, const std::vector<SectorRun>& runs,
                 ToolOutput& output, DriveRead& read) {
    const MediumGeometry& geometry = read.geometry;
    const std::size_t track_bytes = std::size_t{geometry.sectors_per_track} * sector_bytes;
    std::size_t tracks = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        tracks += i == 0 || runs[i].track != runs[i - 1].track;
    }
    // What a read that failed left: never copied into the image.
    std::vector<uint8_t> buffer(track_bytes);
    // The longest text: "cylinder 79 head 1, sector 18 alone, 160 left" or a retry of 100,
    // or with a part of a track "cylinder 79 head 1 sectors 10-18, retry 100 of 100, 160 left".
    const bool parts = std::any_of(runs.begin(), runs.end(), [&](const SectorRun& run) {
        return run.count < geometry.sectors_per_track;
    });
    ProgressBar bar(output, true, parts ? 58 : 46);
    std::size_t done = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const SectorRun& run = runs[i];
        done += i > 0 && run.track != runs[i - 1].track;
        const auto cylinder = static_cast<uint16_t>(run.track / geometry.heads);
        const auto head = static_cast<uint16_t>(run.track % geometry.heads);
        const auto first =
            static_cast<uint32_t>(run.track * geometry.sectors_per_track + run.first);
        const std::span<uint8_t> bytes(read.image.data() + std::size_t{first} * sector_bytes,
                                       std::size_t{run.count} * sector_bytes);
        const std::span<uint8_t> scratch = std::span<uint8_t>(buffer).first(bytes.size());
        std::string place = track_place_name(cylinder, head);
        if (run.count < geometry.sectors_per_track) {
            place += run.count == 1 ? " sector " + std::to_string(run.first + 1)
                                    : " sectors " + std::to_string(run.first + 1) + "-" +
                                          std::to_string(run.first + run.count);
        }
        const std::string left = ", " + std::to_string(tracks - done) + " left";
        bool whole = false;
        for (unsigned attempt = 0; attempt <= retries && !whole; ++attempt) {
            if (interrupted()) {
                return interruption_status();
            }
            bar.draw_text(done, tracks,
                          place +
                              (attempt == 0 ? ""
                                            : ", retry " + std::to_string(attempt) + " of " +
                                                  std::to_string(retries)) +
                              left);
            whole = drive.read_sectors(first, scratch);
        }
        if (whole) {
            std::copy(scratch.begin(), scratch.end(), bytes.begin());
            continue;
        }
        if (run.count == 1) {
            read.unreadable.push_back({cylinder, head, static_cast<uint16_t>(run.first + 1)});
            continue;
        }
        // The drive gave up on the run as a whole: each sector on its own shows which of them
        // cannot be read, and saves the others.
        for (uint16_t sector = 0; sector < run.count; ++sector) {
            if (interrupted()) {
                return interruption_status();
            }
            const auto number = static_cast<uint16_t>(run.first + sector + 1);
            bar.draw_text(done, tracks,
                          track_place_name(cylinder, head) + ", sector " + std::to_string(number) +
                              " alone" + left);
            const std::span<uint8_t> one = scratch.subspan(sector * sector_bytes, sector_bytes);
            if (drive.read_sectors(first + sector, one)) {
                std::copy(one.begin(), one.end(), bytes.begin() + sector * sector_bytes);
            } else {
                read.unreadable.push_back({cylinder, head, number});
            }
        }
    }
    bar.draw_text(tracks, tracks,
                  std::to_string(tracks) + (tracks == 1 ? " track read" : " tracks read"));
    return Status::good();
}

}  // namespace

Status read_drive(Drive& drive, unsigned retries, ToolOutput& output, DriveRead& read) {
    read.geometry = drive.medium().value_or(MediumGeometry{});
    const MediumGeometry& geometry = read.geometry;
    const std::size_t tracks = std::size_t{geometry.cylinders} * geometry.heads;
    read.image.assign(std::size_t{geometry.total_sectors()} * sector_bytes, 0);
    read.unreadable.clear();
    std::vector<SectorRun> runs;
    for (std::size_t track = 0; track < tracks; ++track) {
        runs.push_back({track, 0, geometry.sectors_per_track});
    }
    return read_runs(drive, retries, runs, output, read);
}

Status read_sectors_again(Drive& drive, unsigned retries, const std::vector<bool>& wanted,
                          ToolOutput& output, DriveRead& read) {
    read.geometry = drive.medium().value_or(MediumGeometry{});
    const uint16_t per_track = read.geometry.sectors_per_track;
    read.unreadable.clear();
    std::vector<SectorRun> runs;
    for (std::size_t sector = 0; sector < wanted.size(); ++sector) {
        if (!wanted[sector]) {
            continue;
        }
        const std::size_t track = sector / per_track;
        const auto on_track = static_cast<uint16_t>(sector % per_track);
        if (!runs.empty() && runs.back().track == track &&
            runs.back().first + runs.back().count == on_track) {
            ++runs.back().count;
        } else {
            runs.push_back({track, on_track, 1});
        }
    }
    return read_runs(drive, retries, runs, output, read);
}

}  // namespace kova::tool
