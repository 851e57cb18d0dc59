#pragma once
// A fresh run on the test platform, with helpers for the diskettes of the tests.

#include <gtest/gtest.h>

#include <algorithm>

#include "format/blank_format.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "tests/platform/test_platform.h"

namespace kova {

class DisketteTest : public ::testing::Test {
  protected:
    // Puts a blank diskette of `media_type` into `drive`, which becomes a drive that reads it.
    void insert_blank(uint8_t drive, MediaType media_type, uint8_t drive_type = drive_type_1440k) {
        disk.set_drive_type(drive, drive_type);
        ASSERT_TRUE(disk.insert(drive, blank_diskette_image(media_type)));
    }

    // Sector 0 of the diskette in `drive` in boot_buffer, as the identification leaves it.
    void take_boot_sector(uint8_t drive, MediaType media_type) {
        std::vector<uint8_t>& image = *disk.image(drive);
        std::copy_n(image.begin(), sector_bytes, kova.diskette.boot_buffer.begin());
        kova.diskette.inserted_media_type = media_type;
        kova.diskette.target_drive_index = drive;
    }

    test::TestPlatform test_platform;
    Platform platform = test_platform.platform();
    Kova kova{platform};
    test::TestDisk& disk = test_platform.disk;
};

}  // namespace kova
