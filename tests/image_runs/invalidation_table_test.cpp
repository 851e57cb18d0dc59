// A failed transfer leaves a diskette on which DOS sees no file, whatever layout the blank had
// and whatever layout the image brought along: a table of blank layouts x image layouts x
// failures (a checksum error answered with Enter, a drive failure at a random track given up
// with Esc, a break at a random cylinder) for each double-sided format, the whole program writing
// onto an image file, judged by mdir, fsck.fat and the tests' own FAT reader.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/fat/dos_sees_no_files.h"
#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_tools.h"
#include "tests/image_runs/image_run.h"

namespace kova::test {
namespace {

using namespace keys;

enum class Failure { checksum, drive, break_key };

struct Blank {
    FatLayout layout;
    BootDefect defect = BootDefect::none;

    std::string name() const {
        return layout.name() +
               (defect == BootDefect::none ? "" : std::string(", ") + defect_name(defect));
    }
};

// The blanks of the table: layouts at the ends of each range, those seen in the field, sectors of
// 4,096 bytes, FAT32, and the standard one with a count of 0 in its boot sector.
std::vector<Blank> table_blanks(int media_type) {
    std::vector<Blank> blanks;
    const std::vector<FatLayout> pool = layout_pool(media_type);
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 7, 14, 15}) {
        blanks.push_back({pool[i]});
    }
    for (BootDefect defect :
         {BootDefect::no_fats, BootDefect::no_fat_sectors, BootDefect::no_root_entries}) {
        blanks.push_back({pool[0], defect});
    }
    return blanks;
}

// The layouts of the images of the table: those of the blanks, logical sectors of 1,024, 2,048
// and 4,096 bytes, and FAT32.
std::vector<FatLayout> table_images(int media_type) {
    std::vector<FatLayout> images;
    const std::vector<FatLayout> pool = layout_pool(media_type);
    for (std::size_t i : {0, 1, 2, 4, 5, 7, 12, 13, 14, 15}) {
        images.push_back(pool[i]);
    }
    return images;
}

class InvalidationTableTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
    }
};

TEST_P(InvalidationTableTest, DosSeesNoFileAfterAnyFailureOnAnyLayouts) {
    const int type = GetParam();
    const MediaGeometry& geometry = media_table[type - 1];
    std::mt19937 random(static_cast<unsigned>(type));
    // Each image packed once; the checksum error is its stored checksum off by one.
    std::map<FatLayout, std::vector<uint8_t>> archives;
    for (const FatLayout& image : table_images(type)) {
        archives[image] =
            ImageRun::archive_bytes(1, 1, static_cast<MediaType>(type), filled_image(image));
    }
    for (const Blank& blank : table_blanks(type)) {
        for (const FatLayout& image : table_images(type)) {
            for (Failure failure : {Failure::checksum, Failure::drive, Failure::break_key}) {
                ImageRun run;
                run.put_in_drive(with_defect(blank_image(blank.layout), blank.defect));
                std::vector<uint8_t> archive = archives[image];
                if (failure == Failure::checksum) {
                    ++archive[8];
                }
                run.add_file("PROJECT._01", archive);
                std::string dialog;
                std::string expected_dialog;
                std::string where;
                run.keys({enter, enter, enter});  // overview, media summary, prompt
                if (failure == Failure::checksum) {
                    run.key_seeing(enter, 12, 13, 30, dialog);
                    expected_dialog = "A checksum error has occurred.";
                    where = "checksum error";
                } else if (failure == Failure::drive) {
                    const auto track = static_cast<uint32_t>(random() % (2 * geometry.cylinders));
                    const bool write = random() % 2 == 0;
                    (write ? run.faults.failing_write_track : run.faults.failing_read_track) =
                        track;
                    run.key_seeing(esc, 11, 13, 31, dialog);
                    expected_dialog = "An error occurred while trying";
                    where = std::string(write ? "write" : "read-back") + " of track " +
                            std::to_string(track) + " fails";
                } else {
                    // A break during the last cylinder is not seen by the transfer.
                    const auto cylinder =
                        static_cast<uint16_t>(random() % (geometry.cylinders - 1));
                    run.faults.break_at_cylinder = cylinder;
                    where = "break at cylinder " + std::to_string(cylinder);
                }
                SCOPED_TRACE("blank " + blank.name() + ", image " + image.name() + ", " + where);
                EXPECT_EQ(run.run(), 1);
                EXPECT_EQ(run.keys_left(), 0u);
                EXPECT_EQ(run.final_message(), "KOVA:  Transfer incomplete.");
                EXPECT_EQ(dialog.substr(0, expected_dialog.size()), expected_dialog);
                expect_dos_sees_no_files(run.drive_file());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, InvalidationTableTest, ::testing::ValuesIn(double_sided_formats),
                         [](const ::testing::TestParamInfo<int>& test) {
                             return std::to_string(diskette_format(test.param).kilobytes) + "K";
                         });

}  // namespace
}  // namespace kova::test
