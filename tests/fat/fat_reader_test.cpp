// The FAT reader of the tests against mdir and fsck.fat, over blanks and filled images of many
// layouts made by mkfs.fat and mcopy, and over the ways a diskette can be left cleared or
// damaged.

#include "fat_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fat_layouts.h"
#include "fat_tools.h"
#include "temporary_directory.h"

namespace kova::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Every layout the tests draw from, of every format.
std::vector<FatLayout> table_layouts() {
    std::vector<FatLayout> layouts;
    for (int media_type = 1; media_type <= 7; ++media_type) {
        for (const FatLayout& layout : layout_pool(media_type)) {
            layouts.push_back(layout);
        }
    }
    return layouts;
}

class FatReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
    }

    // mdir's listing of `image` (see mdir_names).
    std::vector<std::string> mdir_listing(const Bytes& image, bool recursive = true) {
        write_file(path_, image);
        return mdir_names(path_, recursive);
    }

    // The files that fsck.fat -n counts on `image`.
    std::optional<unsigned> fsck_files(const Bytes& image) {
        write_file(path_, image);
        return fsck_file_count(path_);
    }

    // `image` after the mtools command `tool` with `arguments` changed it.
    Bytes after_tool(const Bytes& image, const char* tool, std::vector<std::string> arguments) {
        write_file(path_, image);
        arguments.insert(arguments.begin(), {"-i", path_});
        ToolRun run = run_tool(*find_tool(tool), arguments);
        EXPECT_EQ(run.status, 0) << tool << ": " << run.output;
        return read_file(path_);
    }

    static std::vector<std::string> sorted_listing(const DosView& view) {
        std::vector<std::string> lines = view.bare_listing();
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The reader's listing of `image` is mdir's. Names of junk entries, with bytes that mdir
    // shows through a code page, are only counted.
    void expect_mdir_listing(const Bytes& image, bool recursive = true) {
        const std::vector<std::string> mine = sorted_listing(what_dos_sees(image));
        const std::vector<std::string> theirs = mdir_listing(image, recursive);
        ASSERT_EQ(mine.size(), theirs.size())
            << testing::PrintToString(mine) << " against " << testing::PrintToString(theirs);
        for (const std::string& line : mine) {
            if (std::all_of(line.begin(), line.end(),
                            [](char c) { return c >= 0x20 && c < 0x7F; })) {
                EXPECT_NE(std::find(theirs.begin(), theirs.end(), line), theirs.end()) << line;
            }
        }
    }

    // The reader and the tools agree on `image`: the same names as mdir, and as many files as
    // fsck.fat counts where it takes the layout.
    void expect_agreement(const Bytes& image, const FatLayout& layout) {
        const DosView view = what_dos_sees(image);
        expect_mdir_listing(image);
        if (layout.fats <= 2) {
            EXPECT_EQ(fsck_files(image), view.entries.size() + (view.volume_label ? 1 : 0));
        }
    }

    TemporaryDirectory directory_;
    std::string path_ = directory_.file("image.img");
};

TEST_F(FatReaderTest, SeesWhatMdirAndFsckSeeOnEveryLayout) {
    for (const FatLayout& layout : table_layouts()) {
        SCOPED_TRACE(layout.name());
        const Bytes& blank = blank_image(layout);
        EXPECT_TRUE(what_dos_sees(blank).accepted);
        EXPECT_FALSE(what_dos_sees(blank).sees_files());
        expect_agreement(blank, layout);

        const Bytes& filled = filled_image(layout);
        const DosView view = what_dos_sees(filled);
        EXPECT_EQ(view.volume_label, "RELEASE 4");
        EXPECT_EQ(view.entries.size(), 8u) << view.summary();
        expect_agreement(filled, layout);

        // A deleted file (E5h) is gone; a hidden one is seen all the same.
        Bytes changed = after_tool(filled, "mdel", {"::SUB/DATA.BIN"});
        changed = after_tool(changed, "mattrib", {"+h", "::README.md"});
        EXPECT_EQ(what_dos_sees(changed).entries.size(), 7u);
        expect_agreement(changed, layout);
    }
}

// Where the first entry of the root directory of `image` lies.
std::size_t root_directory(const Bytes& image) {
    return std::size_t{fat_places(image)->root_start} * 512;
}

// The short entry of the file with the long name "Release notes.txt".
std::size_t release_notes_entry(const Bytes& image) {
    const std::string short_name = "RELEAS~1TXT";
    auto found = std::search(image.begin() + root_directory(image), image.end(), short_name.begin(),
                             short_name.end());
    return static_cast<std::size_t>(found - image.begin());
}

struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    // A boot sector cleared leaves the layout to the FAT ID byte, which names a standard one:
    // on any other the directories are read where there are none, and what each reader makes
    // of the junk found there differs.
    bool standard_layouts_only = false;
};

// Ways a filled diskette is found cleared or damaged, each seen alike by the reader and the
// tools.
const Damage damages[] = {
    {"root directory cleared",
     [](Bytes& image) {
         const FatPlaces places = *fat_places(image);
         std::fill(image.begin() + places.root_start * 512, image.begin() + places.data_start * 512,
                   0);
     }},
    {"boot sector cleared", [](Bytes& image) { std::fill_n(image.begin(), 512, 0); }, true},
    {"first track cleared", [](Bytes& image) { std::fill_n(image.begin(), 8 * 512, 0); }},
    {"0 FATs", [](Bytes& image) { image = with_defect(image, BootDefect::no_fats); }},
    {"0 sectors per FAT",
     [](Bytes& image) { image = with_defect(image, BootDefect::no_fat_sectors); }},
    {"0 root entries",
     [](Bytes& image) { image = with_defect(image, BootDefect::no_root_entries); }},
    // A FAT start written over the first root entry: one junk entry.
    {"FAT start in the root directory",
     [](Bytes& image) {
         const std::size_t root = root_directory(image);
         std::fill_n(image.begin() + root, 32 * 16, 0);
         image[root] = image[0x15];
         image[root + 1] = image[root + 2] = 0xFF;
     }},
    // The short name no longer goes with its long name, which is then not shown.
    {"long name left without its entry",
     [](Bytes& image) { image[release_notes_entry(image) + 7] = '2'; }},
};

TEST_F(FatReaderTest, SeesWhatMdirSeesOnClearedAndDamagedDiskettes) {
    for (const FatLayout& layout : table_layouts()) {
        SCOPED_TRACE(layout.name());
        for (const Damage& damage : damages) {
            if (damage.standard_layouts_only && layout != standard_layout(layout.media_type)) {
                continue;
            }
            SCOPED_TRACE(damage.what);
            Bytes image = filled_image(layout);
            damage.apply(image);
            expect_mdir_listing(image);
        }
    }
}

TEST_F(FatReaderTest, NoFileSystemOrNoFilesWhereTheToolsFindNone) {
    const FatLayout layout = standard_layout(4);
    for (const Damage& damage : damages) {
        Bytes image = filled_image(layout);
        damage.apply(image);
        const DosView view = what_dos_sees(image);
        const std::string what = damage.what;
        if (what == "root directory cleared") {
            EXPECT_TRUE(view.accepted);
            EXPECT_FALSE(view.sees_files()) << view.summary();
            EXPECT_EQ(fsck_files(image), 0u);
        } else if (what.starts_with("0 ") || what.ends_with("cleared")) {
            EXPECT_FALSE(view.accepted) << what;
            EXPECT_EQ(fsck_files(image), std::nullopt) << what;
        } else {
            EXPECT_TRUE(view.sees_files()) << what;
        }
    }
}

// With the FATs emptied and the root directory left, DOS still lists the root's files: clearing
// the FATs alone does not make a diskette look empty. A subdirectory's first cluster is read
// from its entry whatever the FAT says (mtools refuses it, so only the root is compared).
TEST_F(FatReaderTest, FilesOfTheRootStayVisibleWithTheFatsEmptied) {
    for (const FatLayout& layout : table_layouts()) {
        SCOPED_TRACE(layout.name());
        Bytes image = filled_image(layout);
        const FatPlaces places = *fat_places(image);
        for (uint32_t fat = 0; fat < places.fats; ++fat) {
            const std::size_t start = (places.fat_start + fat * places.fat_sectors) * 512;
            std::fill_n(image.begin() + start, places.fat_sectors * 512, 0);
            image[start] = image[0x15];
            image[start + 1] = image[start + 2] = 0xFF;
        }
        const DosView view = what_dos_sees(image);
        std::vector<std::string> root;
        for (const std::string& line : sorted_listing(view)) {
            const std::size_t slash = line.find('/', 3);
            if (slash == std::string::npos || slash == line.size() - 1) {
                root.push_back(line);
            }
        }
        EXPECT_EQ(root, mdir_listing(image, false));
        EXPECT_EQ(view.entries.size(), 8u) << view.summary();
    }
}

// A subdirectory whose chain leads back into itself is read once.
TEST_F(FatReaderTest, AChainThatLoopsIsFollowedOnce) {
    Bytes image = filled_image(standard_layout(4));
    const std::size_t root = root_directory(image);
    const std::string sub = "SUB        ";
    const std::size_t entry = static_cast<std::size_t>(
        std::search(image.begin() + root, image.end(), sub.begin(), sub.end()) - image.begin());
    const unsigned cluster = image[entry + 26] | image[entry + 27] << 8;
    const FatPlaces places = *fat_places(image);
    // 12-bit entries: the cluster's own entry made to point at itself.
    const std::size_t at = places.fat_start * 512 + cluster + cluster / 2;
    if (cluster % 2 == 0) {
        image[at] = static_cast<uint8_t>(cluster);
        image[at + 1] = static_cast<uint8_t>((image[at + 1] & 0xF0) | (cluster >> 8));
    } else {
        image[at] = static_cast<uint8_t>((image[at] & 0x0F) | (cluster << 4));
        image[at + 1] = static_cast<uint8_t>(cluster >> 4);
    }
    EXPECT_EQ(what_dos_sees(image).entries.size(), 8u);
}

}  // namespace
}  // namespace kova::test
