#pragma once
// A drive for kovatool's tests: a diskette image in memory, read the way a real drive reads,
// with sectors that fail: a read that takes in a failing sector fails as a whole, as a real
// drive gives up on a track with one bad sector. The tests' commands open it in place of a
// block device.

#include <cstring>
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

    // Every read asked of the drive: its first sector and its count of sectors.
    std::vector<std::pair<uint32_t, uint32_t>> reads;

    uint8_t drive_type() override { return drive_type_1440k; }
    std::optional<MediumGeometry> medium() override { return geometry_; }
    bool write_protected() override { return true; }
    bool write_sectors(uint32_t, std::span<const uint8_t>) override { return false; }

    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override {
        const auto count = static_cast<uint32_t>(buffer.size() / 512);
        reads.emplace_back(first, count);
        bool failed = false;
        for (auto& [sector, left] : failing_) {
            if (sector >= first && sector < first + count && left != 0) {
                failed = true;
                left -= left > 0;
            }
        }
        if (failed || std::size_t{first + count} * 512 > image_.size()) {
            std::memset(buffer.data(), 0xDB, buffer.size());  // what a failed read leaves
            return false;
        }
        std::memcpy(buffer.data(), image_.data() + std::size_t{first} * 512, buffer.size());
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

      private:
        Drive& drive_;
    };

    MediumGeometry geometry_;
    std::vector<uint8_t> image_;
    std::map<uint32_t, int> failing_;  // sector -> failures left, -1 for ever
};

}  // namespace kova::tool
