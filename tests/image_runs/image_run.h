#pragma once
// The whole program writing onto a diskette image file, or a stack of them: the Linux provider's
// image-file or stack drive in A: under the shared disk services, with the faults of
// failing_drive.h, and the rest of the platform from the test provider (archive files in memory,
// scripted keys, the screen in cells).

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/archive_names.h"
#include "format/archive_writer.h"
#include "format/media.h"
#include "frame/program.h"
#include "platform/drive_disk_services.h"
#include "platform/linux/image_drive.h"
#include "platform/linux/stack_drive.h"
#include "run/ending_note.h"
#include "tests/image_runs/failing_drive.h"
#include "tests/platform/test_platform.h"
#include "tests/platform/test_screen.h"
#include "tests/support/temporary_directory.h"

namespace kova::test {

// The faults the drive is to have during the run.
struct DriveFaults {
    std::optional<uint32_t> failing_write_track;
    std::optional<uint32_t> failing_read_track;
    std::optional<uint16_t> break_at_cylinder;
    std::optional<int> writes_tracks_until;
};

class ImageRun {
  public:
    // The image file that stands in drive A: (a missing one is an empty drive).
    const std::string& drive_file() const { return drive_file_; }
    void put_in_drive(const std::vector<uint8_t>& diskette) { write_file(drive_file_, diskette); }
    std::vector<uint8_t> drive_contents() const { return read_file(drive_file_); }

    // Makes drive A: a stack of blank diskettes in a directory of its own instead.
    void use_stack() { stack_ = true; }
    // Puts `diskette` into the stack as the file `name`.
    void put_in_stack(const std::string& name, const std::vector<uint8_t>& diskette) {
        write_file(stack_directory_.file(name), diskette);
    }
    // The files of the stack by name, as the run left them.
    std::map<std::string, std::vector<uint8_t>> stack_files() const {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(stack_directory_.path())) {
            files[entry.path().filename().string()] = read_file(entry.path());
        }
        return files;
    }

    // The archive file of diskette `number` of a set of `count`: `image`, of media type `type`.
    static std::vector<uint8_t> archive_bytes(unsigned number, unsigned count, MediaType type,
                                              const std::vector<uint8_t>& image) {
        HeaderFields fields;
        fields.media_type = static_cast<uint8_t>(type);
        fields.disk_number = static_cast<uint8_t>(number);
        fields.disk_count = static_cast<uint8_t>(count);
        fields.description = "Release 4.1";
        fields.label_text = "Diskette " + std::to_string(number);
        const auto track_bytes =
            static_cast<uint16_t>(media_table[type - 1].sectors_per_track * sector_bytes);
        return encode_image(make_header(fields), image, track_bytes);
    }
    // Adds it as PROJECT._nn.
    void add_archive(unsigned number, unsigned count, MediaType type,
                     const std::vector<uint8_t>& image) {
        add_file(archive_file_name("PROJECT", number), archive_bytes(number, count, type, image));
    }
    void add_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        test_.dos.add_file(name, bytes);
    }
    // The read of archive file `name` that takes in byte `offset` fails, once.
    void fail_read_at(const std::string& name, uint32_t offset) {
        test_.dos.fail_read_at(name, offset);
    }

    void keys(std::vector<uint16_t> codes) { test_.keyboard.script(std::move(codes)); }
    // A key with an action that runs right before it arrives.
    void key(uint16_t code, std::function<void()> before) {
        test_.keyboard.script(code, std::move(before));
    }
    // A key before which the screen's text at (row, column), `length` cells, goes to `text`.
    void key_seeing(uint16_t code, int row, int column, int length, std::string& text) {
        key(code, [this, row, column, length, &text] {
            text = screen_text(test_.video, row, column, length);
        });
    }

    DriveFaults faults;

    // Runs the whole program with `arguments`; its exit code.
    int run(const std::vector<std::string>& arguments = {}) {
        std::unique_ptr<linux_provider::LinuxDrive> real;
        if (stack_) {
            // The stack names a written diskette after the archive file the DOS opened last.
            test_.dos.on_open = [this](const std::string& path) {
                opened_.name = path;
                ++opened_.openings;
            };
            real = std::make_unique<linux_provider::StackDrive>(
                stack_directory_.path().string(), std::nullopt, std::chrono::milliseconds(0),
                &opened_);
        } else {
            real = std::make_unique<linux_provider::ImageDrive>(drive_file_, std::nullopt,
                                                                std::chrono::milliseconds(0));
        }
        FailingDrive drive(*real);
        drive.failing_write_track = faults.failing_write_track;
        drive.failing_read_track = faults.failing_read_track;
        drive.break_at_cylinder = faults.break_at_cylinder;
        drive.writes_tracks_until = faults.writes_tracks_until;
        DriveDiskServices disk(&drive, nullptr);
        test_.cmos.drive_types = static_cast<uint8_t>(real->drive_type() << 4);
        Platform platform{test_.dos, disk, test_.video, test_.keyboard, test_.printer, test_.cmos};
        const int code = run_program(platform, arguments, &ending_);
        drive_writes_ = drive.writes;
        return code;
    }

    // Why the run noted that it ended.
    const EndingNote& ending() const { return ending_; }

    // How many writes reached the drive in the run.
    int drive_writes() const { return drive_writes_; }
    std::size_t keys_left() const { return test_.keyboard.keys_left(); }
    // The first row after the run: the final message.
    std::string final_message() const {
        std::string row = screen_text(test_.video, 0, 0, 27);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }

  private:
    TestPlatform test_;
    TemporaryDirectory directory_;
    std::string drive_file_ = directory_.file("diskette.img");
    TemporaryDirectory stack_directory_;
    bool stack_ = false;
    linux_provider::OpenedFile opened_;
    EndingNote ending_;
    int drive_writes_ = 0;
};

}  // namespace kova::test
