// Whole sets written onto image files as users run them, with the faults that users met: a read
// error of an archive file answered with Enter, one image file as the only drive for a whole
// set, a stack of blanks of several formats, a drive that stops taking writes. After each run
// every diskette holds its image and was counted as written (in a stack: named after its archive
// file), or DOS sees no file on it, or the run said that it could not be made unusable.

#include <gtest/gtest.h>

#include <map>

#include "tests/fat/dos_sees_no_files.h"
#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_tools.h"
#include "tests/image_runs/image_run.h"
#include "tests/support/track_records.h"

namespace kova::test {
namespace {

using namespace keys;

const std::string complete = "KOVA:  Transfer complete.";
const std::string incomplete = "KOVA:  Transfer incomplete.";
const std::string read_error = "An error occurred while trying to read from the";
const std::string written_already = "The diskette in the target drive was already";

class SetRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
    }

    // The images of a set of `count` diskettes of `type`, of layouts of the pool.
    static std::vector<std::vector<uint8_t>> set_images(MediaType type, unsigned count) {
        std::vector<std::vector<uint8_t>> images;
        const std::vector<FatLayout> pool = layout_pool(type);
        for (unsigned number = 1; number <= count; ++number) {
            images.push_back(filled_image(pool[number % pool.size()]));
        }
        return images;
    }

    // Every file of the stack holds the image of the archive file it is named after, or DOS
    // (the tests' reader, mdir and fsck.fat) sees no file on it.
    static void expect_named_or_empty(const ImageRun& run,
                                      const std::vector<std::vector<uint8_t>>& images) {
        TemporaryDirectory scratch;
        for (const auto& [name, bytes] : run.stack_files()) {
            SCOPED_TRACE(name);
            const std::size_t number =
                name.starts_with("PROJECT._0") ? std::stoul(name.substr(10, 1), nullptr, 16) : 0;
            if (number != 0) {
                EXPECT_TRUE(number <= images.size() && bytes == images[number - 1]);
                continue;
            }
            const std::string file = scratch.file(name);
            write_file(file, bytes);
            expect_dos_sees_no_files(file);
        }
    }
};

// A set of two 1.44M diskettes; a read of the first archive file fails once inside the record of
// cylinder 0 head 1 (the root directory), or of head 0, or of cylinder 40, and the user answers
// the dialog with Enter, as it invites. The diskette was invalidated at the error, but the
// transfer went on and wrote its root directory over the cleared area: mdir listed every file,
// and with the error in head 0 the diskette was its image byte for byte, yet counted as failed
// and kept its blank name.
TEST_F(SetRunTest, AReadErrorAnsweredWithEnterLeavesTheDisketteFailedForGood) {
    const MediaType type = 4;
    const std::vector<std::vector<uint8_t>> images = set_images(type, 2);
    const struct {
        const char* record;
        std::size_t index;  // in track order
    } cases[] = {
        {"cylinder 0 head 0", 0},
        {"cylinder 0 head 1", 1},
        {"cylinder 40 head 0", 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ImageRun run;
        run.use_stack();
        run.put_in_stack("blank-001.img", blank_image(standard_layout(type)));
        run.put_in_stack("blank-002.img", blank_image(standard_layout(type)));
        const std::vector<uint8_t> first = ImageRun::archive_bytes(1, 2, type, images[0]);
        run.add_file("PROJECT._01", first);
        run.add_archive(2, 2, type, images[1]);
        // The encoding byte of the record, which every record has.
        const std::vector<std::size_t> records = record_offsets(first, 0, 160, 9216);
        ASSERT_EQ(records.size(), 160u);
        run.fail_read_at("PROJECT._01", static_cast<uint32_t>(records[c.index] + 2));
        std::string dialog;
        run.keys({enter, enter, enter});  // overview, media summary, prompt 1
        run.key_seeing(enter, 11, 13, 47, dialog);
        run.keys({enter});  // prompt 2
        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(run.keys_left(), 0u);
        EXPECT_EQ(dialog, read_error);
        EXPECT_EQ(run.final_message(), incomplete);
        EXPECT_EQ(run.ending().cause, EndingCause::archive_read_failed);
        EXPECT_EQ(run.ending().disk_number, 1);
        const auto files = run.stack_files();
        EXPECT_EQ(files.count("PROJECT._02.img"), 1u);
        EXPECT_EQ(files.count("blank-001.img"), 1u);
        expect_named_or_empty(run, images);
    }
}

// kova --drive-a=disk.img on a set of three 720K diskettes, Enter at every screen: diskette 1
// was written and verified, then at the prompt for diskette 2 the same file was identified as a
// fitting blank and written over, and so for 3: "Transfer complete.", and diskettes 1 and 2
// existed nowhere. The file that holds diskette 1 is never written again in the run.
TEST_F(SetRunTest, OneImageFileForAWholeSetKeepsTheFirstDiskette) {
    const MediaType type = 3;
    const std::vector<std::vector<uint8_t>> images = set_images(type, 3);
    ImageRun run;
    run.put_in_drive(blank_image(standard_layout(type)));
    for (unsigned number = 1; number <= 3; ++number) {
        run.add_archive(number, 3, type, images[number - 1]);
    }
    std::string first, second;
    run.keys({enter, enter, enter, enter});  // overview, summary, prompt 1, prompt 2
    run.key_seeing(enter, 11, 13, 44, first);
    run.key_seeing(enter, 11, 13, 44, second);
    run.keys({esc});  // the third time the user gives up
    const int writes_before_the_dialogs = 160;
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(first, written_already);
    EXPECT_EQ(second, written_already);
    EXPECT_EQ(run.final_message(), incomplete);
    EXPECT_TRUE(run.drive_contents() == images[0]);
    EXPECT_EQ(run.drive_writes(), writes_before_the_dialogs);
    EXPECT_EQ(run.ending().cause, EndingCause::diskette_written_already);
}

// A set of 1.44M, 720K and 1.44M diskettes and a stack of two 1.44M blanks and one 720K blank:
// for diskette 2 the stack offered a 1.44M blank, kova said an incorrect diskette type was in
// the drive, and every Enter offered the same file again. The whole set is written, each
// diskette named after its archive file, without a dialog.
TEST_F(SetRunTest, AStackOfBlanksOfSeveralFormatsWritesAMixedSet) {
    const std::vector<MediaType> types = {4, 3, 4};
    std::vector<std::vector<uint8_t>> images;
    ImageRun run;
    run.use_stack();
    run.put_in_stack("blank-001.img", blank_image(standard_layout(4)));
    run.put_in_stack("blank-002.img", blank_image(standard_layout(4)));
    run.put_in_stack("blank-003.img", blank_image(standard_layout(3)));
    for (unsigned number = 1; number <= 3; ++number) {
        images.push_back(filled_image(layout_pool(types[number - 1])[number]));
        run.add_archive(number, 3, types[number - 1], images.back());
    }
    // Overview, summary, and the three prompts; the 720K diskette in the 1.44M drive gets the
    // low-density warning.
    run.keys({enter, enter, enter, enter, enter, enter});
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.keys_left(), 0u);
    EXPECT_EQ(run.final_message(), complete);
    const auto files = run.stack_files();
    ASSERT_EQ(files.size(), 3u);
    for (unsigned number = 1; number <= 3; ++number) {
        const std::string name = "PROJECT._0" + std::to_string(number) + ".img";
        ASSERT_EQ(files.count(name), 1u) << name;
        EXPECT_TRUE(files.at(name) == images[number - 1]) << name;
    }
}

// The drive stops taking writes in the middle of a transfer (a device turned read-only, a full
// disk under a sparse image file): the invalidation cannot be written either, and the diskette
// may still list its files. The run says that it could not be made unusable.
TEST_F(SetRunTest, ADriveThatStopsWritingIsSaidToLeaveTheDisketteUsable) {
    const MediaType type = 4;
    const std::vector<std::vector<uint8_t>> images = set_images(type, 1);
    for (int tracks : {3, 100}) {
        SCOPED_TRACE(tracks);
        ImageRun run;
        run.put_in_drive(blank_image(standard_layout(type)));
        run.add_archive(1, 1, type, images[0]);
        run.faults.writes_tracks_until = tracks;
        std::string dialog;
        run.keys({enter, enter, enter});
        run.key_seeing(esc, 11, 13, 51, dialog);
        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(dialog, "An error occurred while trying to access the target");
        EXPECT_EQ(run.final_message(), incomplete);
        EXPECT_EQ(run.ending().cause, EndingCause::not_made_unusable);
        EXPECT_EQ(run.ending().disk_number, 1);
        EXPECT_EQ(run.ending().drive_letter, 'A');
    }
}

}  // namespace
}  // namespace kova::test
