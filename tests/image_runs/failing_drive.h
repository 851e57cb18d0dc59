#pragma once
// A drive that hands every call on to another one, with the faults of a real drive added: one
// track write or read-back that fails, Ctrl-Break pressed while a chosen cylinder is written, or
// a drive that stops writing (a device turned read-only, a full disk under a sparse image file).

#include <cstdint>
#include <optional>
#include <span>

#include "platform/drive.h"
#include "run/frame_state.h"

namespace kova::test {

class FailingDrive : public Drive {
  public:
    // `drive` must outlive this one.
    explicit FailingDrive(Drive& drive) : drive_(drive) {}

    // Tracks are numbered cylinder x heads + head. The first whole-track write, or read, of the
    // track fails; single sectors (the boot sector, the invalidation) are never failed.
    std::optional<uint32_t> failing_write_track;
    std::optional<uint32_t> failing_read_track;
    // Ctrl-Break is noted as head 0 of this cylinder is written.
    std::optional<uint16_t> break_at_cylinder;
    // After this many whole-track writes every write fails, of tracks and of sectors alike.
    std::optional<int> writes_tracks_until;

    // How many writes reached this drive, failed ones included.
    int writes = 0;

    uint8_t drive_type() override { return drive_.drive_type(); }
    std::optional<MediumGeometry> medium() override { return drive_.medium(); }
    bool write_protected() override { return drive_.write_protected(); }

    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override {
        if (takes_fault(first, buffer.size(), failing_read_track)) {
            return false;
        }
        return drive_.read_sectors(first, buffer);
    }

    bool write_sectors(uint32_t first, std::span<const uint8_t> data) override {
        ++writes;
        if (takes_fault(first, data.size(), failing_write_track)) {
            return false;
        }
        std::optional<MediumGeometry> medium = drive_.medium();
        if (writes_tracks_until && medium &&
            data.size() == std::size_t{medium->sectors_per_track} * 512 &&
            first % medium->sectors_per_track == 0 && tracks_written_++ >= *writes_tracks_until) {
            stopped_ = true;
        }
        if (stopped_) {
            return false;
        }
        std::optional<MediumGeometry> geometry = drive_.medium();
        if (break_at_cylinder && geometry &&
            first == uint32_t{*break_at_cylinder} * geometry->heads * geometry->sectors_per_track) {
            abort_requested = flag_on;
            break_at_cylinder.reset();
        }
        return drive_.write_sectors(first, data);
    }

    bool flush(FlushPoint point) override { return drive_.flush(point); }
    void before_boot_sector_read() override { drive_.before_boot_sector_read(); }
    bool change_diskette() override { return drive_.change_diskette(); }

  private:
    // Whether the request for `bytes` from sector `first` is the whole of `track`; the fault is
    // then used up.
    bool takes_fault(uint32_t first, std::size_t bytes, std::optional<uint32_t>& track) {
        std::optional<MediumGeometry> geometry = drive_.medium();
        if (!track || !geometry) {
            return false;
        }
        const uint32_t sectors = geometry->sectors_per_track;
        if (bytes != std::size_t{sectors} * 512 || first != *track * sectors) {
            return false;
        }
        track.reset();
        return true;
    }

    Drive& drive_;
    int tracks_written_ = 0;
    bool stopped_ = false;
};

}  // namespace kova::test
