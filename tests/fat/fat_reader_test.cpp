// The FAT reader of the tests against mdir and fsck.fat, over blanks and filled images of many
// layouts made by mkfs.fat and mcopy, and over the ways a diskette can be left cleared or
// damaged.

#include "tests/fat/fat_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_tools.h"
#include "tests/support/temporary_directory.h"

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

    // The reader and the tools agree on `image`: the same names as mdir where mtools reads the
    // layout, and as many files as fsck.fat counts where it takes the layout.
    void expect_agreement(const Bytes& image, const FatLayout& layout) {
        const DosView view = what_dos_sees(image);
        if (layout.mtools_reads()) {
            expect_mdir_listing(image);
        }
        if (layout.fats <= 2) {
            EXPECT_EQ(fsck_files(image), view.entries.size() + (view.volume_label ? 1 : 0));
        }
    }

    // What the tools that read the layout see on a damaged `image` is what the reader sees:
    // mdir's names, or for FAT32 the count of fsck.fat, where it still finds a file system.
    void expect_damaged_agreement(const Bytes& image, const FatLayout& layout) {
        if (layout.mtools_reads()) {
            expect_mdir_listing(image);
            return;
        }
        const DosView view = what_dos_sees(image);
        if (std::optional<unsigned> counted = fsck_files(image)) {
            EXPECT_EQ(*counted, view.entries.size() + (view.volume_label ? 1 : 0));
        } else {
            EXPECT_FALSE(view.sees_files()) << view.summary();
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

        if (!layout.mtools_reads()) {
            continue;
        }
        // A deleted file (E5h) is gone; a hidden one is seen all the same.
        Bytes changed = after_tool(filled, "mdel", {"::SUB/DATA.BIN"});
        changed = after_tool(changed, "mattrib", {"+h", "::README.md"});
        EXPECT_EQ(what_dos_sees(changed).entries.size(), 7u);
        expect_agreement(changed, layout);
    }
}

// Where the first entry of the root directory of `image` lies.
std::size_t root_directory(const Bytes& image) {
    return fat_places(image)->root_start();
}

// The bytes of the root directory's area: the fixed one, or a FAT32 root's first cluster.
std::pair<std::size_t, std::size_t> root_area(const Bytes& image) {
    const FatPlaces places = *fat_places(image);
    if (places.root_bytes == 0) {
        return {places.root_start(), places.cluster_bytes};
    }
    return {places.root_offset, places.data_offset - places.root_offset};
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
    // Only mtools puts long names on: the FAT32 diskettes of the tests have none.
    bool long_names_only = false;
};

// Ways a filled diskette is found cleared or damaged, each seen alike by the reader and the
// tools.
const Damage damages[] = {
    {"root directory cleared",
     [](Bytes& image) {
         const auto [start, bytes] = root_area(image);
         std::fill_n(image.begin() + static_cast<long>(start), bytes, 0);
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
     [](Bytes& image) { image[release_notes_entry(image) + 7] = '2'; }, false, true},
};

TEST_F(FatReaderTest, SeesWhatMdirSeesOnClearedAndDamagedDiskettes) {
    for (const FatLayout& layout : table_layouts()) {
        SCOPED_TRACE(layout.name());
        for (const Damage& damage : damages) {
            if ((damage.standard_layouts_only && layout != standard_layout(layout.media_type)) ||
                (damage.long_names_only && !layout.mtools_reads())) {
                continue;
            }
            SCOPED_TRACE(damage.what);
            Bytes image = filled_image(layout);
            damage.apply(image);
            expect_damaged_agreement(image, layout);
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
        } else if (what == "0 root entries") {
            // mdir reads a root directory of no entries; fsck.fat refuses it.
            EXPECT_TRUE(view.accepted);
            EXPECT_FALSE(view.sees_files()) << view.summary();
            EXPECT_EQ(fsck_files(image), std::nullopt);
        } else if (what.starts_with("0 ") || what.ends_with("cleared")) {
            EXPECT_FALSE(view.accepted) << what;
            EXPECT_EQ(fsck_files(image), std::nullopt) << what;
        } else {
            EXPECT_TRUE(view.sees_files()) << what;
        }
    }
}

// Where mdir takes a changed parameter block of a standard diskette with files on it, the
// reader takes it too and sees files where mdir lists any (what it lists is often junk read
// where there is no directory, which the two show differently): sizes of sector that mtools
// takes, counts that move the root directory or the clusters. A root directory or a FAT past the
// end of the diskette is no file system for either. (mdir also refuses a FAT too small for the
// clusters, or one whose entries lead past them; the reader reads those all the same, which only
// makes it stricter.)
TEST_F(FatReaderTest, ListsWhatMdirListsWhereMdirTakesTheParameters) {
    struct Change {
        const char* what;
        std::size_t offset;
        unsigned size;  // 1 or 2 bytes
        unsigned value;
        bool past_the_end;
    };
    const Change changes[] = {
        {"sectors of 256 bytes", 0x0B, 2, 256, false},
        {"sectors of 1,024 bytes", 0x0B, 2, 1024, false},
        {"sectors of 768 bytes", 0x0B, 2, 768, false},
        {"sectors of 16 bytes", 0x0B, 2, 16, false},
        {"sectors of 16,384 bytes", 0x0B, 2, 16384, false},
        {"4,000 root entries", 0x11, 2, 4000, false},
        {"65,520 root entries", 0x11, 2, 65520, true},
        {"3,000 sectors per FAT", 0x16, 2, 3000, true},
        {"2,000 reserved sectors", 0x0E, 2, 2000, false},
        {"3,000 reserved sectors", 0x0E, 2, 3000, true},
        {"no sector count", 0x13, 2, 0, false},
        {"100 sectors", 0x13, 2, 100, false},
        {"5,000 sectors", 0x13, 2, 5000, false},
        {"3 sectors per cluster", 0x0D, 1, 3, false},
        {"no sectors per cluster", 0x0D, 1, 0, false},
        {"5 FATs", 0x10, 1, 5, false},
    };
    const Bytes& standard = filled_image(standard_layout(4));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Bytes image = standard;
        image[change.offset] = static_cast<uint8_t>(change.value);
        if (change.size == 2) {
            image[change.offset + 1] = static_cast<uint8_t>(change.value >> 8);
        }
        write_file(path_, image);
        const ToolRun mdir = run_tool(*find_tool("mdir"), {"-a", "-i", path_, "::"});
        if (mdir.status == 0) {
            EXPECT_TRUE(what_dos_sees(image).accepted);
            EXPECT_EQ(what_dos_sees(image).sees_files(), !mdir_listing(image).empty());
        }
        if (change.past_the_end) {
            EXPECT_NE(mdir.status, 0) << mdir.output;
            EXPECT_FALSE(what_dos_sees(image).accepted);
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
            const std::size_t start = places.fat_offset + fat * places.fat_bytes;
            std::fill_n(image.begin() + static_cast<long>(start), places.fat_bytes, 0);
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
        if (layout.mtools_reads()) {
            EXPECT_EQ(root, mdir_listing(image, false));
        }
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
    const std::size_t at = places.fat_offset + cluster + cluster / 2;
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
