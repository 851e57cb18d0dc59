// Identification and invalidation over an arbitrary boot sector on the test drive.
//
// Input: the media type of the data header (any byte), the media row of the diskette inserted
// (taken modulo 7: its size), eight dialog answers (one per bit, 1 Enter), then the boot sector
// (512 bytes, zeros where the input ends).
//
// The diskette is in a drive that reads its medium. Identification may only accept a diskette of
// the header's type, with that type's track length, the boot sector as read and the medium's own
// geometry; invalidation, from whatever boot sector it finds, must stay inside the medium, leave
// the boot sector alone or clear it with the rest of its track, leave DOS no file to see (the
// tests' own FAT reader judges), and end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/media.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_run.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "services/identify.h"
#include "services/invalidate.h"
#include "tests/fat/fat_reader.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    auto run = kova::fuzz::make_run();
    kova::Kova& kova = run->kova;
    kova::test::TestDisk& disk = run->provider.disk;

    kova.archive.data_header.set_media_type(input.byte());
    const kova::MediaGeometry& inserted = kova::media_table[input.byte() % 7];
    run->script_answers(input.byte());
    std::vector<uint8_t> image(std::size_t{inserted.heads} * inserted.cylinders *
                               inserted.sectors_per_track * kova::sector_bytes);
    const std::span<const uint8_t> boot = input.bytes(kova::sector_bytes);
    std::copy(boot.begin(), boot.end(), image.begin());
    const std::vector<uint8_t> boot_sector(image.begin(), image.begin() + kova::sector_bytes);
    require(disk.insert(0, image));
    disk.set_drive_type(0, kova::native_drive_type(*kova::geometry_for_image_size(image.size())));

    try {
        if (kova::identify_diskette(kova) == 0) {
            const kova::MediaGeometry& row = kova::media_table[kova.diskette.media_index];
            require(row.type == kova.archive.data_header.media_type());
            require(kova.diskette.inserted_media_type == row.type);
            require(kova.diskette.track_bytes == row.sectors_per_track * kova::sector_bytes);
            require(std::equal(boot_sector.begin(), boot_sector.end(),
                               kova.diskette.boot_buffer.begin()));
            require(row.sectors_per_track == inserted.sectors_per_track &&
                    row.heads == inserted.heads && row.cylinders == inserted.cylinders);
        }
    } catch (const kova::test::ScriptExhausted&) {
        // More dialogs than answers: identification ends here; invalidation follows all the same.
    }
    disk.calls.clear();
    kova::invalidate_diskette(kova);
    for (const kova::test::DiskCall& call : disk.calls) {
        require(call.kind != kova::test::DiskCallKind::absolute_write ||
                call.sector + call.bytes.size() / kova::sector_bytes <= inserted.total_sectors());
    }
    const std::vector<uint8_t>* after = disk.image(0);
    require(after != nullptr);
    const bool boot_kept = std::equal(boot_sector.begin(), boot_sector.end(), after->begin());
    const bool boot_track_cleared =
        std::all_of(after->begin(), after->begin() + inserted.sectors_per_track * 512,
                    [](uint8_t byte) { return byte == 0; });
    require(boot_kept || boot_track_cleared);
    require(!kova::test::what_dos_sees(*after).sees_files());
    return 0;
}
