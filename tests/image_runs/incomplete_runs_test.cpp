// Runs onto image files that must end "Transfer incomplete." with exit code 1: a blank in a file
// of another format's size is refused without a write, a first archive file too short for its
// disk count is no archive, and a set whose second member says it has fewer diskettes stops
// short of the diskettes the overview announced.

#include <gtest/gtest.h>

#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_reader.h"
#include "tests/image_runs/image_run.h"

namespace kova::test {
namespace {

using namespace keys;

const std::string incomplete = "KOVA:  Transfer incomplete.";
const std::string access_error = "An error occurred while trying to access the target";
const std::string no_archive = "KOVA operates only on the archive files found in the";

class IncompleteRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
    }
};

// A 720K blank padded to 1,474,560 bytes was taken for a 720K diskette, and 9 of every 18
// sectors of the file were written: the run ended "complete", but emulators read the file as a
// 1.44M diskette. The same for a 360K blank in a file of 1,228,800 bytes.
TEST_F(IncompleteRunTest, ABlankInAFileOfAnotherFormatsSizeIsRefusedWithoutAWrite) {
    const struct {
        MediaType type;
        std::size_t file_bytes;
    } cases[] = {{3, 1474560}, {1, 1228800}};
    for (const auto& c : cases) {
        for (const FatLayout& layout : {standard_layout(c.type), layout_pool(c.type)[1]}) {
            SCOPED_TRACE(layout.name() + " in " + std::to_string(c.file_bytes) + " bytes");
            std::vector<uint8_t> padded = blank_image(layout);
            padded.resize(c.file_bytes);
            ImageRun run;
            run.put_in_drive(padded);
            run.add_archive(1, 1, c.type, filled_image(standard_layout(c.type)));
            std::string first, second;
            // Overview, media summary, prompt, the low-density warning of the drive the file's
            // size makes; then the dialog twice: Enter reads the diskette again, Esc gives up.
            run.keys({enter, enter, enter, enter});
            run.key_seeing(enter, 11, 13, 51, first);
            run.key_seeing(esc, 11, 13, 51, second);
            EXPECT_EQ(run.run(), 1);
            EXPECT_EQ(run.keys_left(), 0u);
            EXPECT_EQ(first, access_error);
            EXPECT_EQ(second, access_error);
            EXPECT_EQ(run.final_message(), incomplete);
            EXPECT_EQ(run.drive_writes(), 0);
            EXPECT_TRUE(run.drive_contents() == padded);
        }
    }
}

// An empty first file stood for a set of no diskettes: the run ended "complete" having written
// nothing.
TEST_F(IncompleteRunTest, AnEmptyOrTenByteFirstFileIsNoArchive) {
    const std::vector<uint8_t> blank = blank_image(standard_layout(4));
    for (std::size_t length : {0, 10}) {
        SCOPED_TRACE(length);
        ImageRun run;
        run.put_in_drive(blank);
        const std::vector<uint8_t>& image = filled_image(standard_layout(4));
        std::vector<uint8_t> first = ImageRun::archive_bytes(1, 2, 4, image);
        first.resize(length);
        run.add_file("PROJECT._01", first);
        run.add_archive(2, 2, 4, image);
        std::string alert;
        run.keys({enter});  // only beeps
        run.key_seeing(esc, 12, 13, 52, alert);
        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(run.keys_left(), 0u);
        EXPECT_EQ(alert, no_archive);
        EXPECT_EQ(run.final_message(), incomplete);
        EXPECT_EQ(run.drive_writes(), 0);
        EXPECT_TRUE(run.drive_contents() == blank);
    }
}

// The loop is bounded by the header read last: a set of 3 whose second member says 2 wrote two
// diskettes and ended "complete", the third one never written.
TEST_F(IncompleteRunTest, ASetOfThreeWhoseSecondMemberSaysTwoEndsAfterTwoIncomplete) {
    const MediaType type = 4;
    const std::vector<FatLayout> pool = layout_pool(type);
    std::vector<std::vector<uint8_t>> images;
    ImageRun run;
    for (unsigned number = 1; number <= 3; ++number) {
        images.push_back(filled_image(pool[number]));
        run.add_archive(number, number == 2 ? 2 : 3, type, images.back());
    }
    run.put_in_drive(blank_image(standard_layout(type)));
    std::vector<uint8_t> first_diskette;
    run.keys({enter, enter, enter});  // overview, media summary, diskette 1
    run.key(enter, [&] {
        // Diskette 1 taken out, a blank put in for diskette 2.
        first_diskette = run.drive_contents();
        run.put_in_drive(blank_image(standard_layout(type)));
    });
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.keys_left(), 0u);
    EXPECT_EQ(run.final_message(), incomplete);
    EXPECT_TRUE(first_diskette == images[0]);
    EXPECT_TRUE(run.drive_contents() == images[1]);
    EXPECT_EQ(what_dos_sees(run.drive_contents()).entries.size(), 8u);
}

}  // namespace
}  // namespace kova::test
