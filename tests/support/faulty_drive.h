#pragma once
// A drive for kovatool's tests: a diskette image in memory, read the way a real drive reads,
// with sectors that fail: a read that takes in a failing sector fails as a whole, as a real
// drive gives up on a track with one bad sector. It refuses writes, as a write-protected
// diskette, until allowed; then writes that take in a failing sector fail, and a garbled sector
// reads back with a byte changed, as a medium that does not keep what was written. The tests'
// commands open it in place of a block device.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "tools/drive_input.h"
#include "tools/tool_output.h"

namespace kova::tool {

class FaultyDrive : public Drive {
  public:
    // A drive holding `image`, a diskette of `geometry`.
    FaultyDrive(MediumGeometry geometry, std::vector<uint8_t> image)
        : geometry_(geometry), image_(std::move(image)) {}

    // Reads that take in logical sector `sector` fail: the next `times` of them, or every one
    // when `times` is 0.
    void fail(uint32_t sector, int times = 0) { failing_[sector] = times == 0 ? -1 : times; }
    // Logical sector of cylinder, head and sector (from 1), as the drive counts them.
    uint32_t sector_at(uint16_t cylinder, uint16_t head, uint16_t sector) const {
        return (uint32_t{cylinder} * geometry_.heads + head) * geometry_.sectors_per_track +
               sector - 1;
    }

    // Lets the drive take writes.
    void allow_writes() { writable_ = true; }
    // Writes that take in logical sector `sector` fail, as fail() does for reads.
    void fail_write(uint32_t sector, int times = 0) {
        failing_writes_[sector] = times == 0 ? -1 : times;
    }
    // Every write fails once `count` writes have been taken.
    void fail_writes_after(std::size_t count) { writes_allowed_ = count; }
    // Reads that take in `sector` give its first byte changed, as fail() counts.
    void garble(uint32_t sector, int times = 0) { garbled_[sector] = times == 0 ? -1 : times; }
    // Called before every write with its first sector (a test interrupts the command there).
    std::function<void(uint32_t first)> before_write;

    // Every read and write asked of the drive: its first sector and its count of sectors; and
    // every flush.
    std::vector<std::pair<uint32_t, uint32_t>> reads;
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    std::vector<FlushPoint> flushes;
    const std::vector<uint8_t>& image() const { return image_; }

    uint8_t drive_type() override { return drive_type_1440k; }
    std::optional<MediumGeometry> medium() override { return geometry_; }
    bool write_protected() override { return !writable_; }

    bool write_sectors(uint32_t first, std::span<const uint8_t> data) override {
        if (before_write) {
            before_write(first);
        }
        const auto count = static_cast<uint32_t>(data.size() / 512);
        writes.emplace_back(first, count);
        if (!writable_ || writes.size() > writes_allowed_ ||
            takes_in(failing_writes_, first, count) ||
            std::size_t{first + count} * 512 > image_.size()) {
            return false;
        }
        std::memcpy(image_.data() + std::size_t{first} * 512, data.data(), data.size());
        return true;
    }

    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override {
        const auto count = static_cast<uint32_t>(buffer.size() / 512);
        reads.emplace_back(first, count);
        if (takes_in(failing_, first, count) || std::size_t{first + count} * 512 > image_.size()) {
            std::memset(buffer.data(), 0xDB, buffer.size());  // what a failed read leaves
            return false;
        }
        std::memcpy(buffer.data(), image_.data() + std::size_t{first} * 512, buffer.size());
        for (auto& [sector, left] : garbled_) {
            if (sector >= first && sector < first + count && left != 0) {
                buffer[(sector - first) * std::size_t{512}] ^= 0x5A;
                left -= left > 0;
            }
        }
        return true;
    }

    bool flush(FlushPoint point) override {
        flushes.push_back(point);
        return true;
    }

    // An opener that gives this drive for `path` and opens every other path as kovatool does.
    DriveOpener opener_for(std::string path) {
        return [this, path](const std::string& asked, std::unique_ptr<Drive>& drive) {
            if (asked != path) {
                return open_block_device(asked, drive);
            }
            drive = std::make_unique<Borrowed>(*this);
            return Status::good();
        };
    }

  private:
    // The drive handed to a command, which owns it: this one, lent.
    class Borrowed : public Drive {
      public:
        explicit Borrowed(Drive& drive) : drive_(drive) {}
        uint8_t drive_type() override { return drive_.drive_type(); }
        std::optional<MediumGeometry> medium() override { return drive_.medium(); }
        bool write_protected() override { return drive_.write_protected(); }
        bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override {
            return drive_.read_sectors(first, buffer);
        }
        bool write_sectors(uint32_t first, std::span<const uint8_t> data) override {
            return drive_.write_sectors(first, data);
        }
        bool flush(FlushPoint point) override { return drive_.flush(point); }

      private:
        Drive& drive_;
    };

    // Whether a request of `count` sectors from `first` takes in a sector of `faults` with
    // failures left; counts one off each.
    static bool takes_in(std::map<uint32_t, int>& faults, uint32_t first, uint32_t count) {
        bool failed = false;
        for (auto& [sector, left] : faults) {
            if (sector >= first && sector < first + count && left != 0) {
                failed = true;
                left -= left > 0;
            }
        }
        return failed;
    }

    MediumGeometry geometry_;
    std::vector<uint8_t> image_;
    std::map<uint32_t, int> failing_;  // sector -> failures left, -1 for ever
    std::map<uint32_t, int> failing_writes_;
    std::map<uint32_t, int> garbled_;
    bool writable_ = false;
    std::size_t writes_allowed_ = SIZE_MAX;
};

}  // namespace kova::tool
