// Whole runs of the program with one fault at a random point and random Enter or Esc answers,
// each run made from a seed. The blanks and the images come from many FAT layouts made by
// mkfs.fat and filled by mcopy, a blank of one layout taking an image of another. After every
// run each diskette that went through a drive must have been counted as written and hold an
// image byte for byte, or be invalid (a FAT reader of the tests' own finds no file on it), or be
// untouched; one that could not be made unusable must have been said so. A diskette counts as
// written, as a stack of blanks counts it and names it after its archive file, when its last
// write was a track of a transfer that then ended with the track layout set again. The exit code
// may be 0 only when every diskette wanted holds its image, and "Transfer complete." goes with
// exit code 0 only.
//
// KOVA_FAULT_RUNS sets the number of runs (default 300); KOVA_FAULT_SEED replays one seed. A
// failing seed is printed with the run it made; every process prints its figures at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "format/archive_names.h"
#include "format/track_record.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_reader.h"
#include "tests/platform/test_screen.h"
#include "tests/support/scenario.h"
#include "tests/support/track_records.h"

namespace kova::test {
namespace {

using namespace keys;

enum class Mode { set, labels_too, labels_only, single_file };
const char* const mode_names[] = {"set", "/L", "/LO", "/F:"};

enum class Fault {
    none,
    track_write,       // a track write fails
    track_read,        // a track read-back fails
    archive_read,      // a read of an archive file fails
    early_end,         // an archive file ends early
    break_key,         // Ctrl-Break before a cylinder
    corrupt_record,    // a byte behind a header changed
    corrupt_sum,       // a stored checksum changed
    sector_write,      // a sector write of the invalidations fails, and a stored checksum is off
    close,             // closing an archive file fails
    shrinking_count,   // a later member's header gives a smaller disk count
    short_first_file,  // the first archive file ends before its disk count
    wrong_geometry,    // a blank in a file of another format's size
    disk_reset,        // putting what was written on the medium fails
    not_changed,       // the user leaves a written diskette in the drive at the next prompt
    stops_writing,     // after some tracks the drive takes no write at all, nor any after
};
const char* const fault_names[] = {"none",
                                   "track write",
                                   "track read",
                                   "archive read",
                                   "early end",
                                   "break",
                                   "corrupt record",
                                   "corrupt sum",
                                   "invalidation write fails",
                                   "close",
                                   "shrinking disk count",
                                   "short first file",
                                   "wrong geometry",
                                   "disk reset",
                                   "not changed",
                                   "stops writing"};
constexpr unsigned fault_kinds = sizeof fault_names / sizeof fault_names[0];

// The file size a blank of each type is padded or cut to, so that its boot sector disagrees
// with the medium: sectors per track, heads or total sectors. Each is a medium its drive reads.
std::size_t other_medium_bytes(MediaType type) {
    switch (type) {
        case 1:
            return 1228800;  // 360K in a 1.2M file
        case 2:
            return 368640;  // 1.2M cut to 360K
        case 3:
            return 1474560;  // 720K in a 1.44M file
        case 4:
            return 737280;  // 1.44M cut to 720K
        case 5:
            return 327680;  // 160K (one head) in a 320K file
        default:
            return 368640;  // 180K (one head) and 320K (8 sectors) in a 360K file
    }
}

// Whether the diskette in `drive` counts as written by the calls from `first` on: its last write
// was a track of a transfer that then ended with the track layout set again.
bool counted_as_written(const std::vector<DiskCall>& calls, std::size_t first, uint8_t drive) {
    bool counted = false;
    bool tracks_since = false;
    for (std::size_t i = first; i < calls.size(); ++i) {
        const DiskCall& call = calls[i];
        // INT 25h and 26h name the drive by index, the IOCTL by number.
        if (call.kind == DiskCallKind::absolute_write && call.drive == drive) {
            counted = tracks_since = false;
        } else if (call.kind == DiskCallKind::ioctl && call.drive == drive + 1) {
            if (call.minor == ioctl_write_track) {
                counted = false;
                tracks_since = true;
            } else if (call.minor == ioctl_set_device_parameters && call.succeeded &&
                       tracks_since) {
                counted = true;
                tracks_since = false;
            }
        }
    }
    return counted;
}

// One member of the set as it lies in its archive file.
struct MemberImages {
    std::vector<uint8_t> data;
    std::string data_layout;
    bool has_label = false;
    std::vector<uint8_t> label;
    std::string label_layout;
};

// A diskette that went through a drive: what it holds and what it was when put in.
struct Diskette {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> original;
    std::string layout;  // of the blank
    bool wrong_geometry = false;
    std::size_t first_call = 0;  // the disk call from which it stood in its drive
    bool counted = false;        // as written, by the calls made while it stood there
};

// What one seed makes of a run.
struct RunPlan {
    Mode mode;
    std::vector<MemberImages> members;
    unsigned single_number = 1;
    Fault fault;
    std::string description;
};

// What the runs of this process met and found, printed when they are done.
struct Figures {
    unsigned seeds = 0;
    unsigned cut_short = 0;
    std::array<unsigned, fault_kinds> faults{};
    std::set<std::string> blank_layouts;
    std::set<std::string> image_layouts;
    std::set<std::pair<std::string, std::string>> pairs;  // blank and image met on a diskette
    std::vector<std::string> failures;
};

Figures& figures() {
    static Figures all;
    return all;
}

class FaultRun {
  public:
    explicit FaultRun(uint32_t seed) : random_(seed) {}

    // Builds the set, the drives, the fault and the keys; runs the program. False when the run
    // did not reach its end because it asked for more keys than scripted.
    bool run() {
        plan_.mode = static_cast<Mode>(pick(4));
        type_ = static_cast<MediaType>(1 + pick(7));
        plan_.fault = static_cast<Fault>(pick(fault_kinds));
        // A set can only shrink from its second member on.
        const unsigned count = plan_.fault == Fault::shrinking_count ? 2 + pick(3) : 1 + pick(4);
        for (unsigned number = 1; number <= count; ++number) {
            add_member(static_cast<uint8_t>(number), static_cast<uint8_t>(count));
        }
        plan_.single_number = 1 + pick(count);
        // A 3.5-inch drive A: and a 5.25-inch drive B:; the one that takes the set's type holds
        // a stack of blank diskettes.
        test_.cmos.drive_types = drive_type_1440k << 4 | drive_type_1200k;
        test_.disk.set_drive_type(0, drive_type_1440k);
        test_.disk.set_drive_type(1, drive_type_1200k);
        test_.disk.on_boot_sector_read = [this](uint8_t drive) { change_diskette(drive); };
        inject_fault();
        add_files();

        std::vector<uint16_t> answers;
        for (int i = 0; i < 400; ++i) {
            // Mostly Enter, so that runs get far.
            answers.push_back(pick(100) < 85 ? enter : esc);
        }
        test_.keyboard.script(answers);

        std::vector<std::string> arguments;
        if (plan_.mode == Mode::labels_too) {
            arguments.push_back("/L");
        } else if (plan_.mode == Mode::labels_only) {
            arguments.push_back("/LO");
        } else if (plan_.mode == Mode::single_file) {
            arguments.push_back("/F:" + file_name(plan_.single_number));
        }
        Platform platform{test_.dos, disk_, test_.video, test_.keyboard, test_.printer, cmos_};
        try {
            exit_code_ = run_program(platform, arguments, &ending_);
        } catch (const ScriptExhausted&) {
            return false;
        }
        return true;
    }

    // What is wrong with the diskettes and the exit code; empty when all is well.
    std::string check(bool finished) {
        std::ostringstream problems;
        const std::vector<Diskette> written = all_written();
        const bool said_unusable = ending_.cause == EndingCause::not_made_unusable;
        for (std::size_t i = 0; i < written.size(); ++i) {
            const Diskette& diskette = written[i];
            const DosView view = what_dos_sees(diskette.bytes);
            const std::string which = "diskette " + std::to_string(i + 1) + " of " +
                                      std::to_string(written.size()) + " (blank " +
                                      diskette.layout + ")";
            if (diskette.counted && !holds_an_image(diskette.bytes)) {
                problems << which << " counts as written but holds no image\n";
            }
            if (!diskette.counted && diskette.bytes != diskette.original && view.sees_files() &&
                !said_unusable) {
                problems << which << " does not count as written, but " << view.summary()
                         << (holds_an_image(diskette.bytes) ? " (it holds an image)" : "") << "\n";
            }
            if (diskette.wrong_geometry) {
                problems << "diskette " << i + 1 << " (blank " << diskette.layout
                         << ") took a write although its boot sector disagrees with its medium\n";
            }
        }
        if (!finished) {
            return problems.str();
        }
        const std::string last_line = screen_text(test_.video, 0, 0, 28);
        if ((exit_code_ == 0) != (last_line == complete)) {
            problems << "exit code " << exit_code_ << " with \"" << last_line << "\"\n";
        }
        const bool set_mode = plan_.mode != Mode::single_file;
        if (plan_.fault == Fault::short_first_file && (set_mode || plan_.single_number == 1) &&
            (exit_code_ != 1 || !written.empty())) {
            problems << "a first file too short for its disk count gave exit code " << exit_code_
                     << " and " << written.size() << " diskettes written\n";
        }
        if (exit_code_ != 0) {
            return problems.str();
        }
        // The loop stops behind the shrinking member, or behind the count it says when that is
        // higher: the diskettes after that, which the overview announced, are never written.
        if (plan_.fault == Fault::shrinking_count && set_mode &&
            std::max(shrinking_member_, shrunk_count_) < plan_.members.size()) {
            problems << "exit code 0, but the set shrank before its last diskette\n";
        }
        for (unsigned number = 1; number <= plan_.members.size(); ++number) {
            if (plan_.mode == Mode::single_file && number != plan_.single_number) {
                continue;
            }
            const MemberImages& member = plan_.members[number - 1];
            const bool data_wanted = plan_.mode != Mode::labels_only;
            const bool label_wanted = plan_.mode == Mode::labels_only && member.has_label;
            if (data_wanted && !contains(written, member.data)) {
                problems << "exit code 0, but no diskette holds data image " << number << "\n";
            }
            if (label_wanted && !contains(written, member.label)) {
                problems << "exit code 0, but no diskette holds label image " << number << "\n";
            }
        }
        return problems.str();
    }

    // Adds what the run met to `figures`.
    void count(Figures& all) {
        ++all.faults[static_cast<int>(plan_.fault)];
        all.blank_layouts.insert(blank_layouts_.begin(), blank_layouts_.end());
        for (const MemberImages& member : plan_.members) {
            all.image_layouts.insert(member.data_layout);
            if (member.has_label) {
                all.image_layouts.insert(member.label_layout);
            }
        }
        // The image a diskette met is known by its boot sector, once cylinder 0 was written.
        for (const Diskette& diskette : all_written()) {
            for (const MemberImages& member : plan_.members) {
                if (same_boot_sector(diskette.bytes, member.data)) {
                    all.pairs.insert({diskette.layout, member.data_layout});
                }
                if (member.has_label && same_boot_sector(diskette.bytes, member.label)) {
                    all.pairs.insert({diskette.layout, member.label_layout});
                }
            }
        }
    }

    std::string description() const {
        std::ostringstream text;
        text << mode_names[static_cast<int>(plan_.mode)] << ", " << plan_.members.size()
             << " diskettes of type " << type_ << " (";
        for (const MemberImages& member : plan_.members) {
            text << "[" << member.data_layout;
            if (member.has_label) {
                text << "; label " << member.label_layout;
            }
            text << "]";
        }
        text << "), blanks:";
        for (const std::string& layout : blank_layouts_) {
            text << " [" << layout << "]";
        }
        text << ", fault: " << fault_names[static_cast<int>(plan_.fault)] << " "
             << plan_.description << ", exit code " << exit_code_;
        return text.str();
    }

  private:
    unsigned pick(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

    // An image of a layout drawn for the set's type, told apart from every other image of the
    // run by its volume serial number.
    std::vector<uint8_t> drawn_image(uint8_t number, bool label, std::string& layout_name) {
        const FatLayout layout = random_layout(type_, random_);
        layout_name = layout.name();
        std::vector<uint8_t> image = filled_image(layout);
        image[0x27] = number;
        image[0x28] = label ? 1 : 0;
        return image;
    }

    void add_member(uint8_t number, uint8_t count) {
        MemberImages member;
        member.data = drawn_image(number, false, member.data_layout);
        member.has_label = pick(2) == 0;
        if (member.has_label) {
            member.label = drawn_image(number, true, member.label_layout);
        }
        HeaderFields fields;
        fields.media_type = static_cast<uint8_t>(type_);
        fields.disk_number = number;
        fields.disk_count = count;
        fields.label_text = "Diskette " + std::to_string(number);
        const uint16_t track_bytes = track_bytes_of(type_);
        std::vector<uint8_t> file = encode_image(make_header(fields), member.data, track_bytes);
        label_offsets_.push_back(file.size());
        if (member.has_label) {
            std::vector<uint8_t> label =
                encode_image(make_header(fields), member.label, track_bytes);
            file.insert(file.end(), label.begin(), label.end());
        }
        files_.push_back(std::move(file));
        plan_.members.push_back(std::move(member));
    }

    static uint8_t drive_for(MediaType type) { return type == 3 || type == 4 ? 0 : 1; }

    static std::string file_name(unsigned number) { return archive_file_name("PROJECT", number); }

    void inject_fault() {
        const unsigned member = pick(static_cast<unsigned>(files_.size()));
        std::vector<uint8_t>& file = files_[member];
        const uint8_t drive = drive_for(type_);
        const uint16_t cylinders = media_table[type_ - 1].cylinders;
        const auto cylinder = static_cast<uint16_t>(pick(cylinders));
        const auto head = static_cast<uint16_t>(pick(2));
        const int times = static_cast<int>(1 + pick(3));
        std::ostringstream where;
        where << "on diskette " << member + 1;
        switch (plan_.fault) {
            case Fault::none:
                break;
            case Fault::track_write:
            case Fault::track_read:
                test_.disk.inject({plan_.fault == Fault::track_write ? FaultKind::track_write
                                                                     : FaultKind::track_read,
                                   drive, 0, cylinder, head, times});
                where.str("");
                where << "at cylinder " << cylinder << " head " << head << " of drive "
                      << char('A' + drive) << ", " << times << " times";
                break;
            case Fault::archive_read: {
                // Anywhere in the file, in a record of cylinder 0 (its boot sector, FATs and
                // root directory), or in one of another cylinder.
                const std::vector<std::size_t> records =
                    record_offsets(file, 0, 2u * cylinders, track_bytes_of(type_));
                const unsigned aim = pick(3);
                auto offset = static_cast<uint32_t>(pick(static_cast<unsigned>(file.size())));
                if (aim > 0 && records.size() > 2) {
                    const std::size_t record = aim == 1 ? pick(2) : 2 + pick(records.size() - 2);
                    const std::size_t end =
                        record + 1 < records.size() ? records[record + 1] : file.size();
                    offset = static_cast<uint32_t>(
                        records[record] + pick(static_cast<unsigned>(end - records[record])));
                    where << " in the record of cylinder " << record / 2 << " head " << record % 2;
                }
                test_.dos.fail_read_at(file_name(member + 1), offset, times);
                where << " at byte " << offset << ", " << times << " times";
                break;
            }
            case Fault::early_end: {
                const std::size_t length = pick(static_cast<unsigned>(file.size()));
                file.resize(length);
                where << " after " << length << " bytes";
                break;
            }
            case Fault::break_key:
                disk_.before_track_write = [this, cylinder](uint16_t at, uint16_t) {
                    if (at == cylinder && !break_pressed_) {
                        break_pressed_ = true;
                        abort_requested = flag_on;
                    }
                };
                where.str("");
                where << "while cylinder " << cylinder << " is written";
                break;
            case Fault::corrupt_record: {
                const std::size_t offset =
                    header_bytes + pick(static_cast<unsigned>(file.size() - header_bytes));
                file[offset] ^= static_cast<uint8_t>(1 + pick(255));
                where << " at byte " << offset;
                break;
            }
            case Fault::sector_write:
            case Fault::corrupt_sum: {
                const bool label = plan_.members[member].has_label && pick(2) == 0;
                ++file[label ? label_offsets_[member] + 8 : 8];
                where << (label ? ", label image" : ", data image");
                if (plan_.fault == Fault::sector_write) {
                    // Anywhere in the FATs and root directories of the layouts drawn.
                    const auto sector = static_cast<uint16_t>(1 + pick(72));
                    test_.disk.inject({FaultKind::sector_write, drive, sector, 0, 0, 0});
                    where << ", sector " << sector << " of drive " << char('A' + drive);
                }
                break;
            }
            case Fault::close:
                test_.dos.fail_close(times);
                where.str("");
                where << times << " times";
                break;
            case Fault::shrinking_count: {
                // From that member on every header says so, or a later one would move the end
                // of the loop back.
                const auto count = static_cast<unsigned>(files_.size());
                shrinking_member_ = 2 + pick(count - 1);
                shrunk_count_ = pick(count);
                for (unsigned number = shrinking_member_; number <= count; ++number) {
                    files_[number - 1][disk_count_offset] = static_cast<uint8_t>(shrunk_count_);
                }
                where.str("");
                where << "diskettes " << shrinking_member_ << " to " << count << " say "
                      << shrunk_count_;
                break;
            }
            case Fault::short_first_file: {
                const std::size_t length = pick(disk_count_offset + 1);
                files_[0].resize(length);
                where.str("");
                where << "diskette 1 holds " << length << " bytes";
                break;
            }
            case Fault::wrong_geometry:
                wrong_blank_ = 1 + pick(static_cast<unsigned>(files_.size()));
                where.str("");
                where << "blank " << wrong_blank_ << " in a file of " << other_medium_bytes(type_)
                      << " bytes";
                break;
            case Fault::disk_reset:
                test_.disk.inject({FaultKind::disk_reset, drive, 0, 0, 0, times});
                where.str("");
                where << times << " times";
                break;
            case Fault::not_changed:
                unchanged_diskette_ = 1 + pick(static_cast<unsigned>(files_.size()));
                where.str("");
                where << "written diskette " << unchanged_diskette_ << " left in its drive";
                break;
            case Fault::stops_writing: {
                const int after = static_cast<int>(1 + pick(2u * cylinders * files_.size()));
                disk_.before_track_write = [this, drive, after](uint16_t, uint16_t) {
                    if (disk_.track_writes == after) {
                        test_.disk.inject({.kind = FaultKind::write_protect, .drive = drive});
                    }
                };
                where.str("");
                where << "after " << after - 1 << " tracks";
                break;
            }
        }
        plan_.description = where.str();
    }

    void add_files() {
        for (unsigned number = 1; number <= files_.size(); ++number) {
            test_.dos.add_file(file_name(number), files_[number - 1]);
        }
        insert_blank(drive_for(type_));
    }

    // A blank of a layout drawn for the set's type; now and then one whose boot sector lost a
    // count, and for the fault the one of the wrong geometry.
    void insert_blank(uint8_t drive) {
        const FatLayout layout = random_layout(type_, random_);
        const auto defect = static_cast<BootDefect>(pick(8) < 7 ? 0 : 1 + pick(3));
        Diskette blank;
        blank.original = with_defect(blank_image(layout), defect);
        blank.layout = layout.name();
        if (defect != BootDefect::none) {
            blank.layout += std::string(", ") + defect_name(defect);
        }
        blank.wrong_geometry =
            plan_.fault == Fault::wrong_geometry && ++blanks_inserted_ == wrong_blank_;
        if (blank.wrong_geometry) {
            blank.original.resize(other_medium_bytes(type_));
            blank.layout += ", in a file of " + std::to_string(blank.original.size()) + " bytes";
        }
        blank_layouts_.push_back(blank.layout);
        blank.first_call = test_.disk.calls.size();
        EXPECT_TRUE(test_.disk.insert(drive, blank.original));
        in_drive_[drive] = std::move(blank);
    }

    // A diskette that has taken a write is taken out at the next identification, and a blank
    // one goes in; for the fault, one written diskette stays in for one identification.
    void change_diskette(uint8_t drive) {
        std::vector<uint8_t>* current = test_.disk.image(drive);
        if (current == nullptr || !disk_.written_to[drive]) {
            return;
        }
        if (++diskettes_written_ == unchanged_diskette_) {
            return;
        }
        in_drive_[drive].bytes = std::move(*current);
        in_drive_[drive].counted =
            counted_as_written(test_.disk.calls, in_drive_[drive].first_call, drive);
        taken_out_.push_back(std::move(in_drive_[drive]));
        disk_.written_to[drive] = false;
        insert_blank(drive);
    }

    // Every diskette that took a write, the ones still in the drives included.
    std::vector<Diskette> all_written() {
        std::vector<Diskette> all = taken_out_;
        for (uint8_t drive = 0; drive < 2; ++drive) {
            const std::vector<uint8_t>* current = test_.disk.image(drive);
            if (current != nullptr && disk_.written_to[drive]) {
                Diskette diskette = in_drive_[drive];
                diskette.bytes = *current;
                diskette.counted = counted_as_written(test_.disk.calls, diskette.first_call, drive);
                all.push_back(std::move(diskette));
            }
        }
        return all;
    }

    static bool contains(const std::vector<Diskette>& diskettes,
                         const std::vector<uint8_t>& image) {
        return std::any_of(diskettes.begin(), diskettes.end(),
                           [&](const Diskette& diskette) { return diskette.bytes == image; });
    }

    static bool same_boot_sector(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return a.size() >= sector_bytes && b.size() >= sector_bytes &&
               std::equal(a.begin(), a.begin() + sector_bytes, b.begin());
    }

    bool holds_an_image(const std::vector<uint8_t>& diskette) const {
        return std::any_of(
            plan_.members.begin(), plan_.members.end(), [&](const MemberImages& member) {
                return diskette == member.data || (member.has_label && diskette == member.label);
            });
    }

    std::mt19937 random_;
    TestPlatform test_;
    WatchedDisk disk_{test_.disk};
    WatchedCmos cmos_{test_.cmos};
    RunPlan plan_;
    std::vector<std::vector<uint8_t>> files_;
    std::vector<std::size_t> label_offsets_;  // of each file's label header
    MediaType type_ = 1;                      // of every diskette of the set
    std::array<Diskette, 2> in_drive_;
    std::vector<Diskette> taken_out_;
    std::vector<std::string> blank_layouts_;
    unsigned blanks_inserted_ = 0;
    unsigned wrong_blank_ = 0;
    unsigned shrinking_member_ = 0;
    unsigned unchanged_diskette_ = 0;  // the written diskette left in its drive, counted from 1
    unsigned diskettes_written_ = 0;
    EndingNote ending_;
    unsigned shrunk_count_ = 0;
    bool break_pressed_ = false;
    int exit_code_ = -1;
};

unsigned environment_number(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// The figures of every run of the process, once its tests are done.
class FiguresReport : public ::testing::Environment {
  public:
    void TearDown() override {
        const Figures& all = figures();
        if (all.seeds == 0) {
            return;
        }
        std::cout << "Fault-injection runs: " << all.seeds << " seeds (" << all.cut_short
                  << " cut short by the key script), " << all.blank_layouts.size()
                  << " blank layouts, " << all.image_layouts.size() << " image layouts, "
                  << all.pairs.size() << " blank/image layout pairs met on a diskette\n"
                  << "Faults:";
        for (unsigned kind = 0; kind < fault_kinds; ++kind) {
            std::cout << (kind == 0 ? " " : ", ") << fault_names[kind] << " " << all.faults[kind];
        }
        std::cout << "\nInvariant failures: " << all.failures.size() << "\n";
        for (const std::string& failure : all.failures) {
            std::cout << failure;
        }
    }
};

[[maybe_unused]] ::testing::Environment* const figures_report =
    ::testing::AddGlobalTestEnvironment(new FiguresReport);

// The runs are split over shards, which CTest runs side by side.
constexpr unsigned shards = 10;

class FaultInjectionTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FaultInjectionTest, EveryDisketteHoldsItsImageOrIsInvalidOrUntouched) {
    if (std::optional<std::string> missing = missing_fat_tools()) {
        GTEST_SKIP() << *missing;
    }
    const unsigned shard = GetParam();
    std::vector<uint32_t> seeds;
    if (std::getenv("KOVA_FAULT_SEED") != nullptr) {
        const unsigned seed = environment_number("KOVA_FAULT_SEED", 0);
        if ((seed - 1) % shards != shard) {
            GTEST_SKIP() << "seed " << seed << " is replayed in shard " << (seed - 1) % shards;
        }
        seeds.push_back(seed);
    } else {
        const unsigned runs = environment_number("KOVA_FAULT_RUNS", 300);
        for (uint32_t seed = 1 + shard; seed <= runs; seed += shards) {
            seeds.push_back(seed);
        }
    }
    Figures& all = figures();
    int failures = 0;
    unsigned cut = 0;
    for (uint32_t seed : seeds) {
        FaultRun run(seed);
        const bool finished = run.run();
        cut += finished ? 0 : 1;
        const std::string problems = run.check(finished);
        run.count(all);
        ++all.seeds;
        if (!problems.empty()) {
            std::ostringstream failure;
            failure << "seed " << seed << " (replay with KOVA_FAULT_SEED=" << seed
                    << "): " << run.description() << "\n"
                    << problems;
            all.failures.push_back(failure.str());
            // The first ten of a shard in full; the figures count them all.
            if (++failures <= 10) {
                ADD_FAILURE() << failure.str();
            }
        }
    }
    all.cut_short += cut;
    // Almost every run must reach its end for the exit codes to be checked.
    EXPECT_LT(cut, seeds.size() / 10 + 1);
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultInjectionTest, ::testing::Range(0u, shards),
                         [](const ::testing::TestParamInfo<unsigned>& test) {
                             return "Shard" + std::to_string(test.param);
                         });

}  // namespace
}  // namespace kova::test
