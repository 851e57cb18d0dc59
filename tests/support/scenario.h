#pragma once
// Whole runs of the program on the test provider: archive sets built from diskette images,
// stacks of blank diskettes in the test drives, a scripted keyboard, and what the run left
// behind (screens caught at chosen moments, diskettes, printed bytes, final message, exit code).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "format/archive_writer.h"
#include "format/blank_format.h"
#include "format/media.h"
#include "frame/program.h"
#include "run/ending_note.h"
#include "tests/platform/test_platform.h"

namespace kova::test {

// The screen as it stood at one moment: every cell and the cursor.
struct ScreenShot {
    std::array<uint8_t, text_buffer_bytes> cells{};
    Video::Cursor cursor{};
    bool cursor_hidden = false;

    uint8_t character(int row, int column) const { return cells[(row * text_cols + column) * 2]; }
    uint8_t attribute(int row, int column) const {
        return cells[(row * text_cols + column) * 2 + 1];
    }
    std::string text(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) {
            text.push_back(static_cast<char>(character(row, column + i)));
        }
        return text;
    }
    // True when every cell of the rectangle has `attribute`.
    bool all_attribute(int top, int left, int bottom, int right, uint8_t attribute) const {
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                if (this->attribute(row, column) != attribute) {
                    return false;
                }
            }
        }
        return true;
    }
    // True when the rectangle holds only blanks.
    bool blank(int top, int left, int bottom, int right) const {
        for (int row = top; row <= bottom; ++row) {
            if (text(row, left, right - left + 1) != std::string(right - left + 1, ' ')) {
                return false;
            }
        }
        return true;
    }
    bool same_cells(const ScreenShot& other) const { return cells == other.cells; }
};

// Expects `text` at (row, column), every cell in `attribute`.
inline void expect_text(const ScreenShot& shot, int row, int column, const std::string& text,
                        uint8_t attribute) {
    EXPECT_EQ(shot.text(row, column, static_cast<int>(text.size())), text)
        << "row " << row << ", column " << column;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        EXPECT_EQ(shot.attribute(row, column + i), attribute)
            << "row " << row << ", column " << column + i;
    }
}

// Expects the double-line frame of the rectangle in `attribute`.
inline void expect_frame(const ScreenShot& shot, int top, int left, int bottom, int right,
                         uint8_t attribute) {
    const int width = right - left + 1;
    const std::string edge(width - 2, '\xCD');
    expect_text(shot, top, left, "\xC9" + edge + "\xBB", attribute);
    expect_text(shot, bottom, left, "\xC8" + edge + "\xBC", attribute);
    for (int row = top + 1; row < bottom; ++row) {
        expect_text(shot, row, left, "\xBA", attribute);
        expect_text(shot, row, right, "\xBA", attribute);
    }
}

// The disk services of the test drives, with a look at every track write before it is made
// (to see the progress lines, or to press Ctrl-Break in the middle of a transfer).
class WatchedDisk : public DiskServices {
  public:
    explicit WatchedDisk(TestDisk& disk) : disk_(disk) {}

    std::function<void(uint16_t cylinder, uint16_t head)> before_track_write;
    // Called before every IOCTL call with its minor code.
    std::function<void(uint8_t minor)> before_ioctl;
    int track_writes = 0;
    int track_reads = 0;
    // Whether the diskette in drive A: or B: has been asked to take a write.
    std::array<bool, 2> written_to{};

    bool absolute_read(uint8_t drive, uint16_t sector,
                       std::span<uint8_t, sector_bytes> buffer) override {
        return disk_.absolute_read(drive, sector, buffer);
    }
    bool absolute_write(uint8_t drive, uint16_t sector, std::span<const uint8_t> sectors) override {
        written_to[drive & 1] = true;
        return disk_.absolute_write(drive, sector, sectors);
    }
    bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                       std::span<uint8_t> block, const FarMemory& memory) override {
        if (before_ioctl) {
            before_ioctl(minor);
        }
        if (minor == 0x41 && block.size() >= 5) {
            ++track_writes;
            written_to[(drive_number - 1) & 1] = true;
            if (before_track_write) {
                before_track_write(static_cast<uint16_t>(block[3] | block[4] << 8),
                                   static_cast<uint16_t>(block[1] | block[2] << 8));
            }
        } else if (minor == 0x61) {
            ++track_reads;
        }
        return disk_.generic_ioctl(drive_number, category, minor, block, memory);
    }
    bool disk_reset() override { return disk_.disk_reset(); }
    bool change_diskette(uint8_t drive) override { return disk_.change_diskette(drive); }

  private:
    TestDisk& disk_;
};

// The CMOS of the tests, with a look before every read: the diskette prompt reads the drive
// types first, so this is the moment to see the screen that the step before it left.
class WatchedCmos : public Cmos {
  public:
    explicit WatchedCmos(TestCmos& cmos) : cmos_(cmos) {}

    std::function<void()> before_read;

    uint8_t read_register(uint8_t index) override {
        if (before_read) {
            before_read();
        }
        return cmos_.read_register(index);
    }

  private:
    TestCmos& cmos_;
};

inline uint16_t track_bytes_of(MediaType type) {
    return static_cast<uint16_t>(media_table[type - 1].sectors_per_track * sector_bytes);
}

// A formatted diskette of `type` whose data area holds bytes that differ from one `seed` to the
// next and from track to track, in runs of each kind of track record (raw, packed, fill).
inline std::vector<uint8_t> source_image(MediaType type, uint8_t seed) {
    std::vector<uint8_t> image = blank_diskette_image(type);
    // A file in the root directory and its chain in every FAT, so that a diskette that holds
    // the image differs from a blank one, also where an invalidation clears it.
    const unsigned fats = image[0x10];
    const unsigned fat_sectors = image[0x16] | image[0x17] << 8;
    for (unsigned fat = 0; fat < fats; ++fat) {
        uint8_t* entries = image.data() + (1 + fat * fat_sectors) * sector_bytes;
        for (int i = 3; i < 40; ++i) {
            entries[i] = static_cast<uint8_t>(i + seed);
        }
    }
    uint8_t* entry = image.data() + (1 + fats * fat_sectors) * sector_bytes;
    std::copy_n("README  TXT", 11, entry);
    entry[26] = 2;
    entry[28] = seed;
    // Past the root directory of every format.
    for (std::size_t sector = 20; sector < image.size() / sector_bytes; ++sector) {
        uint8_t* bytes = image.data() + sector * sector_bytes;
        if (sector % 3 == 0) {
            for (int i = 0; i < sector_bytes; ++i) {
                bytes[i] = static_cast<uint8_t>(i * 7 + seed * 13 + sector);
            }
        } else if (sector % 3 == 1) {
            std::fill_n(bytes, sector_bytes, static_cast<uint8_t>(sector + seed));
        }
    }
    return image;
}

// One member of a set: the data image and, when wanted, a laser-label image behind it.
struct Member {
    MediaType type = 1;
    std::string label_text = "Disk label";
    bool with_label_image = false;
    std::string label_image_text = "Laser label";
    bool bad_checksum = false;                // the data image's stored checksum is off by one
    bool bad_label_checksum = false;          // the label image's stored checksum is off by one
    std::optional<uint8_t> media_type_field;  // the header's media type, when not `type`
    std::optional<uint8_t> disk_count_field;  // the header's disk count, when not the set's
};

class Scenario : public ::testing::Test {
  protected:
    static constexpr uint8_t attr_normal = 0x1F;
    static constexpr uint8_t attr_reverse = 0x70;
    static constexpr uint8_t attr_alert = 0x4F;
    static constexpr uint8_t attr_initial = 0x07;

    // The data image of member `number` and its label image.
    static std::vector<uint8_t> data_image(const Member& member, uint8_t number) {
        return source_image(member.type, number);
    }
    static std::vector<uint8_t> label_image(const Member& member, uint8_t number) {
        return source_image(member.type, static_cast<uint8_t>(0x80 + number));
    }

    // Archive file "PROJECT._nn" of member `number` of a set of `count`.
    static std::string file_name(unsigned number) {
        char name[16];
        std::snprintf(name, sizeof name, "PROJECT._%02x", number);
        return name;
    }

    std::vector<uint8_t> archive_bytes(const Member& member, uint8_t number, uint8_t count) {
        HeaderFields fields;
        fields.media_type = member.media_type_field.value_or(static_cast<uint8_t>(member.type));
        fields.disk_number = number;
        fields.disk_count = member.disk_count_field.value_or(count);
        fields.description = "Release 4.1 of the project";
        fields.label_text = member.label_text;
        const uint16_t track_bytes = track_bytes_of(member.type);
        std::vector<uint8_t> data =
            encode_image(make_header(fields), data_image(member, number), track_bytes);
        if (member.bad_checksum) {
            ++data[8];
        }
        if (member.with_label_image) {
            fields.label_text = member.label_image_text;
            std::vector<uint8_t> label =
                encode_image(make_header(fields), label_image(member, number), track_bytes);
            if (member.bad_label_checksum) {
                ++label[8];
            }
            data.insert(data.end(), label.begin(), label.end());
        }
        return data;
    }

    // Adds the members as PROJECT._01, PROJECT._02, ...
    void add_set(const std::vector<Member>& members) {
        members_ = members;
        const uint8_t count = static_cast<uint8_t>(members.size());
        for (uint8_t number = 1; number <= count; ++number) {
            test_.dos.add_file(file_name(number),
                               archive_bytes(members[number - 1], number, count));
        }
    }

    // Drive types as the CMOS and the drives report them.
    void set_drives(uint8_t type_a, uint8_t type_b) {
        test_.cmos.drive_types = static_cast<uint8_t>(type_a << 4 | type_b);
        test_.disk.set_drive_type(0, type_a);
        test_.disk.set_drive_type(1, type_b);
    }

    // A stack of blank diskettes of `type` in `drive`: whenever the diskette in it has taken a
    // write, the next identification finds a fresh blank one in its place.
    void stack_blanks(uint8_t drive, MediaType type) {
        stacks_[drive] = type;
        test_.disk.insert(drive, blank_diskette_image(type));
        test_.disk.on_boot_sector_read = [this](uint8_t index) {
            std::vector<uint8_t>* current = test_.disk.image(index);
            if (!stacks_[index] || !current || !disk_.written_to[index]) {
                return;
            }
            taken_out_[index].push_back(std::move(*current));
            test_.disk.insert(index, blank_diskette_image(*stacks_[index]));
            disk_.written_to[index] = false;
        };
    }

    // Every diskette that went through `drive` and took a write, in order, the one still in
    // it included.
    std::vector<std::vector<uint8_t>> diskettes(uint8_t drive) {
        std::vector<std::vector<uint8_t>> all = taken_out_[drive];
        std::vector<uint8_t>* current = test_.disk.image(drive);
        if (current && disk_.written_to[drive]) {
            all.push_back(*current);
        }
        return all;
    }

    // Where each request of an invalidation of a standard 360 Kbyte diskette begins: the root
    // directory (sectors 5 to 8 and 9 to 11, a request per track), the start of each FAT (1, 3),
    // the rest of the FATs (2, 4).
    static std::vector<uint16_t> standard_360k_invalidation() { return {5, 9, 1, 3, 2, 4}; }

    // Where each request of absolute sectors written to `drive` (the invalidations) begins, in
    // order.
    std::vector<uint16_t> sectors_written(uint8_t drive) const {
        std::vector<uint16_t> sectors;
        for (const DiskCall& call : test_.disk.calls) {
            if (call.kind == DiskCallKind::absolute_write && call.drive == drive) {
                sectors.push_back(call.sector);
            }
        }
        return sectors;
    }

    ScreenShot screen() const {
        ScreenShot shot;
        std::copy(test_.video.cells().begin(), test_.video.cells().end(), shot.cells.begin());
        shot.cursor = test_.video.cursor();
        shot.cursor_hidden = test_.video.cursor_hidden();
        return shot;
    }

    // Screen shots at the start of every diskette prompt, in order.
    void shoot_at_prompts() {
        cmos_.before_read = [this] {
            // Two reads per prompt (A: and B:); the first one is the moment.
            if (++cmos_reads_ % 2 == 1) {
                prompt_starts_.push_back(screen());
            }
        };
    }

    // A key that takes a screen shot right before it arrives.
    void key_with_shot(uint16_t key, ScreenShot& shot) {
        test_.keyboard.script(key, [this, &shot] { shot = screen(); });
    }
    void keys(std::vector<uint16_t> codes) { test_.keyboard.script(std::move(codes)); }

    // Runs the whole program with `arguments` and returns its exit code.
    int run(std::vector<std::string> arguments = {}) {
        Platform platform{test_.dos, disk_, test_.video, test_.keyboard, test_.printer, cmos_};
        exit_code_ = run_program(platform, arguments, &ending_);
        EXPECT_EQ(test_.keyboard.keys_left(), 0u) << "keys left unread";
        return exit_code_;
    }

    std::string final_message() const { return screen().text(0, 0, 28); }
    std::string printed() const {
        return std::string(test_.printer.received.begin(), test_.printer.received.end());
    }
    int bells() const { return test_.display.bells; }

    TestPlatform test_;
    WatchedDisk disk_{test_.disk};
    WatchedCmos cmos_{test_.cmos};
    std::vector<Member> members_;
    int exit_code_ = -1;
    EndingNote ending_;  // what the run noted of an ending its screens did not explain
    std::vector<ScreenShot> prompt_starts_;

  private:
    int cmos_reads_ = 0;
    std::array<std::optional<MediaType>, 2> stacks_{};
    std::array<std::vector<std::vector<uint8_t>>, 2> taken_out_{};
};

// The final messages as they stand on the first row after the run.
inline const std::string complete = "KOVA:  Transfer complete.   ";
inline const std::string incomplete = "KOVA:  Transfer incomplete. ";

}  // namespace kova::test
