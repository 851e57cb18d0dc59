// write puts an image or an archive member on a diskette with proof: every track written, put
// on the medium, read back and compared; a diskette that still fails is made unusable as kova
// makes one. The diskettes come from mkfs.fat and mcopy, and what DOS sees on them afterwards is
// judged by the tests' FAT reader and by mdir and fsck.fat.
#include <signal.h>

#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_reader.h"
#include "tests/fat/fat_tools.h"
#include "tests/support/faulty_drive.h"
#include "tests/tools/tool_fixture.h"
#include "tools/interruption.h"

namespace kova::tool {
namespace {

constexpr const char* drive_path = "/dev/test-fd0";

class WriteTest : public ToolTest {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = test::missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
    }
    void TearDown() override { clear_interruption(); }

    // A drive that takes writes, holding `image`, a diskette of `media_type`.
    FaultyDrive& insert(int media_type, Bytes image) {
        const DiskFormat& format = *format_of_media_type(static_cast<unsigned>(media_type));
        drive_ = std::make_unique<FaultyDrive>(medium_of(format), std::move(image));
        drive_->allow_writes();
        drive_opener = drive_->opener_for(drive_path);
        return *drive_;
    }

    // The filled diskette of `layout` in source.img, and a blank of `blank` in the drive.
    const Bytes& prepare(const test::FatLayout& layout, const test::FatLayout& blank) {
        const Bytes& source = test::filled_image(layout);
        write("source.img", source);
        insert(layout.media_type, test::blank_image(blank));
        return source;
    }

    Run write_drive(std::vector<std::string> options = {}, std::string source = "") {
        std::vector<std::string> arguments = {"write"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(source.empty() ? path("source.img") : source);
        arguments.push_back(drive_path);
        return run(arguments);
    }

    // What mdir and fsck.fat say of the drive's diskette: fsck.fat's count of files, or "-" for
    // a diskette they do not take for a FAT file system.
    std::unique_ptr<FaultyDrive> drive_;
};

// Every format, from an image file and from an archive of it: the diskette is the image byte for
// byte, each track written once and read back once after the drive's caches were flushed.
TEST_F(WriteTest, EveryFormatIsWrittenAndProved) {
    for (int media_type : {1, 2, 3, 4, 5, 6, 7}) {
        const test::FatLayout layout = test::standard_layout(media_type);
        const DiskFormat& format = *format_of_media_type(static_cast<unsigned>(media_type));
        SCOPED_TRACE(format.name);
        const Bytes& source = test::filled_image(layout);
        write("source.img", source);
        ASSERT_EQ(run({"pack", "--force", "-o", path("A._01"), path("source.img")}).code, 0);
        for (const std::string& from : {path("source.img"), path("A._01")}) {
            insert(media_type, test::blank_image(layout));
            const Run written = write_drive({}, from);
            const std::size_t tracks = medium_of(format).cylinders * medium_of(format).heads;
            EXPECT_EQ(written.code, exit_good) << written.err;
            EXPECT_EQ(written.out, "kovatool write: " + std::string(drive_path) + ": " + from +
                                       " written and read back identical (" +
                                       std::string(format.name) + ", " + std::to_string(tracks) +
                                       " tracks)\n");
            EXPECT_EQ(written.err, "");
            EXPECT_TRUE(drive_->image() == source);
            EXPECT_EQ(drive_->writes.size(), tracks);
            EXPECT_EQ(
                std::count(drive_->flushes.begin(), drive_->flushes.end(), FlushPoint::before_read),
                static_cast<long>(tracks + 3))
                << "one before each read-back, the reads of sector 0 and the root directory that "
                   "tell whether it holds files, and that of sector 0 kept for a clearing";
            EXPECT_EQ(drive_->flushes.back(), FlushPoint::track_layout_set);
        }
    }
}

// A master is not lost by a slip of the fingers: a diskette whose root directory lists files,
// or whose files cannot be told, is left untouched unless --force is given.
TEST_F(WriteTest, ADisketteThatHoldsFilesIsWrittenOnlyWithForce) {
    const test::FatLayout layout = test::standard_layout(4);
    write("source.img", test::blank_image(layout));
    const Bytes& master = test::filled_image(layout);
    struct Case {
        const char* diskette;
        std::function<void(FaultyDrive&)> make;
        std::string error;
    } cases[] = {
        {"files on it", [](FaultyDrive&) {}, "the diskette holds files; --force writes over them"},
        {"sector 0 unreadable", [](FaultyDrive& drive) { drive.fail(0); },
         "whether the diskette holds files cannot be read; --force writes over it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diskette);
        c.make(insert(4, master));
        const Run refused = write_drive();
        EXPECT_EQ(refused.code, exit_file_error);
        EXPECT_EQ(refused.err,
                  "kovatool write: " + std::string(drive_path) + ": " + c.error + "\n");
        EXPECT_TRUE(drive_->writes.empty());
        EXPECT_TRUE(drive_->image() == master);
    }
    insert(4, master);
    EXPECT_EQ(write_drive({"--force"}).code, exit_good);
    EXPECT_TRUE(drive_->image() == read("source.img"));
    // A diskette that holds no FAT file system at all holds no files DOS lists.
    insert(4, Bytes(1474560, 0xF6));
    EXPECT_EQ(write_drive().code, exit_good);
}

TEST_F(WriteTest, ADisketteOfAnotherFormatOrWriteProtectedIsNotWritten) {
    prepare(test::standard_layout(4), test::standard_layout(4));
    insert(3, test::blank_image(test::standard_layout(3)));
    Run refused = write_drive();
    EXPECT_EQ(refused.code, exit_file_error);
    EXPECT_EQ(refused.err, "kovatool write: " + std::string(drive_path) +
                               ": a 720K diskette, but " + path("source.img") +
                               " is a 1.44M image\n");
    const Bytes blank = test::blank_image(test::standard_layout(4));
    drive_ = std::make_unique<FaultyDrive>(MediumGeometry{80, 2, 18}, blank);
    drive_opener = drive_->opener_for(drive_path);
    refused = write_drive();
    EXPECT_EQ(refused.code, exit_file_error);
    EXPECT_EQ(refused.err,
              "kovatool write: " + std::string(drive_path) + ": the diskette is write-protected\n");
    EXPECT_TRUE(drive_->writes.empty());
}

// A track that fails once is written again and the diskette proved; one that fails every
// attempt, by its write or by what it reads back, ends the writing, and the diskette is made
// unusable: DOS, mdir and fsck.fat see no file on it, whatever the layouts of the blank and of
// the image written over it.
TEST_F(WriteTest, AFailedDisketteIsMadeUnusable) {
    const test::FatLayout standard = test::standard_layout(4);
    const Bytes& source = prepare(standard, standard);
    const uint32_t cylinder_30 = 30 * 2 * 18;
    drive_->fail_write(cylinder_30 + 5, 1);
    drive_->garble(cylinder_30 + 40, 1);
    Run written = write_drive();
    EXPECT_EQ(written.code, exit_good) << written.err;
    EXPECT_TRUE(drive_->image() == source);

    struct Case {
        const char* failure;
        std::function<void(FaultyDrive&)> make;
        std::string line;
    } cases[] = {
        {"write", [&](FaultyDrive& drive) { drive.fail_write(cylinder_30 + 5); },
         "cylinder 30 head 0 cannot be written, after 2 retries"},
        {"read-back", [&](FaultyDrive& drive) { drive.fail(cylinder_30 + 20); },
         "cylinder 30 head 1 cannot be read back, after 2 retries"},
        {"different", [&](FaultyDrive& drive) { drive.garble(cylinder_30 + 3); },
         "cylinder 30 head 0 reads back with 1 byte different, after 2 retries"},
    };
    const std::vector<test::FatLayout> layouts = test::layout_pool(4);
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < layouts.size(); i += 3) {
            const test::FatLayout& blank = layouts[i];
            const test::FatLayout& image = layouts[(i * 7 + 2) % layouts.size()];
            SCOPED_TRACE(std::string(c.failure) + ": " + image.name() + " over " + blank.name());
            prepare(image, blank);
            c.make(*drive_);
            // A FAT32 blank's files cannot be told.
            written = write_drive({"--retries", "2", "--force"});
            EXPECT_EQ(written.code, exit_damaged);
            EXPECT_EQ(written.out, "");
            EXPECT_EQ(written.err, "kovatool write: " + std::string(drive_path) + ": " + c.line +
                                       "\nkovatool write: " + std::string(drive_path) +
                                       ": the diskette was made unusable: DOS sees no files\n");
            EXPECT_FALSE(test::what_dos_sees(drive_->image()).sees_files())
                << test::what_dos_sees(drive_->image()).summary();
            if (image.mtools_reads() && blank.mtools_reads()) {
                write("drive.img", drive_->image());
                std::string said;
                EXPECT_EQ(fsck_file_count(path("drive.img"), &said).value_or(0), 0u) << said;
            }
        }
    }
}

// Where the clearing cannot be written either, write says so: that a diskette with tracks of
// the image may still look like a good copy, or that one that took none holds nothing of it.
TEST_F(WriteTest, ADisketteThatCannotBeMadeUnusableIsNamedAsSuch) {
    const test::FatLayout standard = test::standard_layout(4);
    struct Case {
        std::size_t writes_taken;
        std::string lines;
    } cases[] = {
        {40, "cylinder 20 head 0 cannot be written, after 3 retries\nkovatool write: " +
                 std::string(drive_path) +
                 ": the diskette could not be made unusable: it may still look like a good copy\n"},
        {0, "cylinder 0 head 0 cannot be written, after 3 retries\nkovatool write: " +
                std::string(drive_path) +
                ": the diskette could not be made unusable, but holds "
                "nothing of " +
                path("source.img") + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writes_taken);
        prepare(standard, standard);
        drive_->fail_writes_after(c.writes_taken);
        const Run written = write_drive();
        EXPECT_EQ(written.code, exit_damaged);
        EXPECT_EQ(written.err, "kovatool write: " + std::string(drive_path) + ": " + c.lines);
    }
}

// Ctrl-C stops the writing before the next track, and the diskette is made unusable as after
// any failure; the command then ends as interrupted.
TEST_F(WriteTest, AnInterruptionMakesTheDisketteUnusable) {
    const test::FatLayout standard = test::standard_layout(4);
    prepare(standard, standard);
    drive_->before_write = [](uint32_t first) {
        if (first == 50 * 36) {
            note_interruption(SIGINT);
        }
    };
    const Run written = write_drive();
    EXPECT_EQ(written.code, exit_interrupted);
    EXPECT_EQ(written.err, "kovatool write: " + std::string(drive_path) +
                               ": the diskette was made unusable: DOS sees no files\n"
                               "kovatool write: interrupted by SIGINT\n");
    const auto last_track = std::find_if(drive_->writes.begin(), drive_->writes.end(),
                                         [](const auto& w) { return w.second != 18; });
    EXPECT_EQ(last_track - drive_->writes.begin(), 101) << "cylinder 50 head 0 is the last track";
    EXPECT_FALSE(test::what_dos_sees(drive_->image()).sees_files());

    // Stopped before the first write, the diskette keeps what it holds: there is nothing of the
    // image on it to make unusable.
    clear_interruption();
    const Bytes& master = test::filled_image(standard);
    insert(4, master);
    drive_opener = [this](const std::string& path, std::unique_ptr<Drive>& drive) {
        note_interruption(SIGINT);
        return drive_->opener_for(drive_path)(path, drive);
    };
    const Run stopped = write_drive({"--force"});
    EXPECT_EQ(stopped.code, exit_interrupted);
    EXPECT_EQ(stopped.err, "kovatool write: " + std::string(drive_path) +
                               ": stopped before the first track; the diskette is untouched\n"
                               "kovatool write: interrupted by SIGINT\n");
    EXPECT_TRUE(drive_->writes.empty());
    EXPECT_TRUE(drive_->image() == master);
}

TEST_F(WriteTest, ASourceThatCannotBeWrittenIsRefusedBeforeTheDiskette) {
    const test::FatLayout standard = test::standard_layout(4);
    const Bytes& source = prepare(standard, standard);
    ASSERT_EQ(run({"pack", "-o", path("A._01"), path("source.img")}).code, 0);
    Bytes damaged = read("A._01");
    damaged[8] ^= 1;  // the stored checksum
    write("D._01", damaged);
    write("short.img", Bytes(source.begin(), source.end() - 1));
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string last_line;
    } cases[] = {
        {{path("D._01")}, exit_damaged, path("D._01") + ": damaged, nothing written"},
        {{path("short.img")},
         exit_refused,
         path("short.img") +
             ": 1474559 bytes is not the size of a diskette image (160K, 180K, 320K, 360K, 720K, "
             "1.2M, 1.44M), and no archive file"},
        {{"--label", path("A._01")}, exit_refused, path("A._01") + ": holds no label image"},
        {{"--label", path("source.img")},
         exit_usage,
         path("source.img") + ": --label takes the label image of an archive file, and this is "
                              "none"},
        {{path("source.img"), "extra"},
         exit_usage,
         "one source and one drive at a time (see kovatool write --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last_line);
        std::vector<std::string> arguments = {"write"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.push_back(drive_path);
        const Run refused = run(arguments);
        EXPECT_EQ(refused.code, c.code);
        std::string last = refused.err.substr(0, refused.err.size() - 1);
        last = last.substr(last.rfind('\n') + 1);
        EXPECT_EQ(last, "kovatool write: " + c.last_line);
        EXPECT_TRUE(drive_->writes.empty());
    }
}

}  // namespace
}  // namespace kova::tool
