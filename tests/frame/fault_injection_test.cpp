// Whole runs of the program with one fault at a random point and random Enter or Esc answers,
// each run made from a seed. After every run each diskette that went through a drive must hold
// an image byte for byte, be invalid, or be untouched; none may differ from its image while it
// still looks valid. The exit code may be 0 only when every diskette of the run holds its image.
//
// KOVA_FAULT_RUNS sets the number of runs (default 300); KOVA_FAULT_SEED replays one seed. A
// failing seed is printed with the run it made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_names.h"
#include "platform/little_endian.h"
#include "run/kova.h"
#include "scenario.h"

namespace kova::test {
namespace {

using namespace keys;

enum class Mode { set, labels_too, labels_only, single_file };
const char* const mode_names[] = {"set", "/L", "/LO", "/F:"};

enum class Fault {
    none,
    track_write,     // a track write fails
    track_read,      // a track read-back fails
    archive_read,    // a read of an archive file fails
    early_end,       // an archive file ends early
    break_key,       // Ctrl-Break before a cylinder
    corrupt_record,  // a byte behind a header changed
    corrupt_sum,     // a stored checksum changed
    sector_write,    // a sector write of the invalidations fails, and a stored checksum is off
    close,           // closing an archive file fails
};
const char* const fault_names[] = {"none",           "track write", "track read",
                                   "archive read",   "early end",   "break",
                                   "corrupt record", "corrupt sum", "invalidation write fails",
                                   "close"};

// One member of the set as it lies in its archive file.
struct MemberImages {
    MediaType type;
    std::vector<uint8_t> data;
    bool has_label = false;
    std::vector<uint8_t> label;
};

// What one seed makes of a run.
struct RunPlan {
    Mode mode;
    std::vector<MemberImages> members;
    unsigned single_number = 1;
    Fault fault;
    std::string description;
};

class FaultRun {
  public:
    explicit FaultRun(uint32_t seed) : random_(seed) {}

    // Builds the set, the drives, the fault and the keys; runs the program. False when the run
    // did not reach its end because it asked for more keys than scripted.
    bool run() {
        plan_.mode = static_cast<Mode>(pick(4));
        type_ = static_cast<MediaType>(1 + pick(7));
        const unsigned count = 1 + pick(4);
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
        plan_.fault = static_cast<Fault>(pick(10));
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
            exit_code_ = run_program(platform, arguments);
        } catch (const ScriptExhausted&) {
            return false;
        }
        return true;
    }

    // What is wrong with the diskettes and the exit code; empty when all is well.
    std::string check(bool finished) {
        std::ostringstream problems;
        std::vector<std::vector<uint8_t>> written;
        for (uint8_t drive = 0; drive < 2; ++drive) {
            for (std::vector<uint8_t>& diskette : diskettes(drive)) {
                written.push_back(std::move(diskette));
            }
        }
        for (std::size_t i = 0; i < written.size(); ++i) {
            const std::vector<uint8_t>& diskette = written[i];
            if (!holds_an_image(diskette) && !is_invalid(diskette) && !is_blank(diskette)) {
                problems << "diskette " << i + 1 << " of " << written.size()
                         << " differs from every image but still looks valid\n";
            }
        }
        if (finished && exit_code_ == 0) {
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
        }
        return problems.str();
    }

    std::string description() const {
        std::ostringstream text;
        text << mode_names[static_cast<int>(plan_.mode)] << ", " << plan_.members.size()
             << " diskettes of type " << type_ << " (";
        for (const MemberImages& member : plan_.members) {
            text << (member.has_label ? "L" : "-");
        }
        text << "), fault: " << fault_names[static_cast<int>(plan_.fault)] << " "
             << plan_.description << ", exit code " << exit_code_;
        return text.str();
    }

  private:
    unsigned pick(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

    void add_member(uint8_t number, uint8_t count) {
        MemberImages member;
        member.type = type_;
        member.data = source_image(member.type, number);
        member.has_label = pick(2) == 0;
        if (member.has_label) {
            member.label = source_image(member.type, static_cast<uint8_t>(0x80 + number));
        }
        HeaderFields fields;
        fields.media_type = static_cast<uint8_t>(member.type);
        fields.disk_number = number;
        fields.disk_count = count;
        fields.label_text = "Diskette " + std::to_string(number);
        const uint16_t track_bytes = track_bytes_of(member.type);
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
        const MediaType type = plan_.members[member].type;
        const uint8_t drive = drive_for(type);
        const uint16_t cylinders = media_table[type - 1].cylinders;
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
                const auto offset = static_cast<uint32_t>(pick(static_cast<unsigned>(file.size())));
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
                    const auto sector = static_cast<uint16_t>(1 + pick(32));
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
        }
        plan_.description = where.str();
    }

    void add_files() {
        for (unsigned number = 1; number <= files_.size(); ++number) {
            test_.dos.add_file(file_name(number), files_[number - 1]);
        }
        test_.disk.insert(drive_for(type_), blank_diskette_image(type_));
    }

    // A diskette that has taken a write is taken out at the next identification, and a blank
    // one goes in.
    void change_diskette(uint8_t drive) {
        std::vector<uint8_t>* current = test_.disk.image(drive);
        if (current == nullptr || !disk_.written_to[drive]) {
            return;
        }
        taken_out_[drive].push_back(std::move(*current));
        disk_.written_to[drive] = false;
        test_.disk.insert(drive, blank_diskette_image(type_));
    }

    std::vector<std::vector<uint8_t>> diskettes(uint8_t drive) {
        std::vector<std::vector<uint8_t>> all = taken_out_[drive];
        std::vector<uint8_t>* current = test_.disk.image(drive);
        if (current != nullptr && disk_.written_to[drive]) {
            all.push_back(*current);
        }
        return all;
    }

    static bool contains(const std::vector<std::vector<uint8_t>>& diskettes,
                         const std::vector<uint8_t>& image) {
        return std::find(diskettes.begin(), diskettes.end(), image) != diskettes.end();
    }

    bool holds_an_image(const std::vector<uint8_t>& diskette) const {
        return std::any_of(
            plan_.members.begin(), plan_.members.end(), [&](const MemberImages& member) {
                return diskette == member.data || (member.has_label && diskette == member.label);
            });
    }

    bool is_blank(const std::vector<uint8_t>& diskette) const {
        return diskette == blank_diskette_image(type_);
    }

    // Invalid: the FAT copies cleared to their first entries, or the root directory cleared
    // (either way DOS finds no file), or cylinder 0 head 0 zeroed as for a label diskette.
    static bool is_invalid(const std::vector<uint8_t>& diskette) {
        const std::span<const uint8_t> boot(diskette.data(), sector_bytes);
        const unsigned fats = boot[0x10];
        const unsigned fat_sectors = get_le16(boot, 0x16);
        const unsigned root_sectors = get_le16(boot, 0x11) * 32u / sector_bytes;
        const unsigned track_bytes = get_le16(boot, 0x18) * sector_bytes;
        auto zero = [&](std::size_t from, std::size_t to) {
            return std::all_of(diskette.begin() + from, diskette.begin() + to,
                               [](uint8_t byte) { return byte == 0; });
        };
        if (zero(0, track_bytes)) {
            return true;
        }
        const std::size_t root = (1 + fats * fat_sectors) * sector_bytes;
        if (zero(root, root + root_sectors * sector_bytes)) {
            return true;
        }
        for (unsigned fat = 0; fat < fats; ++fat) {
            const std::size_t start = (1 + fat * fat_sectors) * sector_bytes;
            if (diskette[start] != boot[0x15] || diskette[start + 1] != 0xFF ||
                diskette[start + 2] != 0xFF ||
                !zero(start + 3, start + fat_sectors * sector_bytes)) {
                return false;
            }
        }
        return true;
    }

    std::mt19937 random_;
    TestPlatform test_;
    WatchedDisk disk_{test_.disk};
    WatchedCmos cmos_{test_.cmos};
    RunPlan plan_;
    std::vector<std::vector<uint8_t>> files_;
    std::vector<std::size_t> label_offsets_;  // of each file's label header
    MediaType type_ = 1;                      // of every diskette of the set
    std::array<std::vector<std::vector<uint8_t>>, 2> taken_out_;
    bool break_pressed_ = false;
    int exit_code_ = -1;
};

unsigned environment_number(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// The runs are split over shards, which CTest runs side by side.
constexpr unsigned shards = 10;

class FaultInjectionTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FaultInjectionTest, EveryDisketteHoldsItsImageOrIsInvalidOrUntouched) {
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
    int failures = 0;
    int cut = 0;
    for (uint32_t seed : seeds) {
        FaultRun run(seed);
        const bool finished = run.run();
        cut += finished ? 0 : 1;
        const std::string problems = run.check(finished);
        if (!problems.empty()) {
            ADD_FAILURE() << "seed " << seed << " (replay with KOVA_FAULT_SEED=" << seed
                          << "): " << run.description() << "\n"
                          << problems;
            if (++failures == 10) {
                break;
            }
        }
    }
    // Almost every run must reach its end for the exit codes to be checked.
    EXPECT_LT(cut, static_cast<int>(seeds.size()) / 10 + 1);
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultInjectionTest, ::testing::Range(0u, shards));

}  // namespace
}  // namespace kova::test
