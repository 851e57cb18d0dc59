// What kovatool packs, kova writes: the transfer on the test drives puts exactly the packed image
// onto the diskette, and its read-back checksum matches the one pack stored.
#include <random>

#include "format/blank_format.h"
#include "platform/drive.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "services/archive_file.h"
#include "services/identify.h"
#include "services/set_discovery.h"
#include "services/transfer.h"
#include "tests/platform/test_platform.h"
#include "tests/tools/tool_fixture.h"
#include "tools/disk_formats.h"

namespace kova::tool {
namespace {

class TransferRoundTripTest : public ToolTest {};

// The single-sided formats are left out: their diskettes have no head 1, which the transfer
// writes for every cylinder.
TEST_F(TransferRoundTripTest, KovaWritesExactlyThePackedImage) {
    const struct {
        const char* format;
        uint8_t drive_type;
    } cases[] = {{"360K", drive_type_360k},
                 {"1.2M", drive_type_1200k},
                 {"720K", drive_type_720k},
                 {"1.44M", drive_type_1440k},
                 {"320K", drive_type_360k}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const DiskFormat& format = *format_named(c.format);
        // A blank with a file's worth of random sectors in its data area.
        Bytes image = blank_diskette_image(format.media_type);
        std::mt19937 random(format.media_type);
        for (std::size_t i = 30000; i < 90000; ++i) {
            image[i] = static_cast<uint8_t>(random());
        }
        write("in.img", image);
        ASSERT_EQ(run({"pack", "--force", "-o", path("A._01"), path("in.img")}).code, 0);

        test::TestPlatform test_platform;
        Platform platform = test_platform.platform();
        Kova kova(platform);
        init_video(kova.screen);
        init_keyboard(kova.screen);
        test_platform.disk.set_drive_type(0, c.drive_type);
        ASSERT_TRUE(test_platform.disk.insert(0, blank_diskette_image(format.media_type)));
        test_platform.dos.add_file("A._01", read("A._01"));
        ASSERT_EQ(open_archive(kova, "A._01"), 0);
        ASSERT_EQ(identify_diskette(kova), 0);
        ASSERT_EQ(transfer_disk(kova), 0);
        EXPECT_TRUE(*test_platform.disk.image(0) == image);
        EXPECT_EQ(test_platform.keyboard.keys_read(), 0u) << "no dialog was shown";
    }
}

}  // namespace
}  // namespace kova::tool
