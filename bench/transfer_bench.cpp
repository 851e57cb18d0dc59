// The program's own transfer of a whole 1.44 Mbyte image onto an image-file drive: every
// track decoded, written, read back and summed, the file synced at the end. bench/run sets it
// beside dd of the image onto a file followed by cmp.
//
// The image file and the archive live in the directory named by KOVA_BENCH_DIR (default /tmp).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "format/archive_writer.h"
#include "format/blank_format.h"
#include "platform/drive_disk_services.h"
#include "platform/linux/image_drive.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "services/archive_file.h"
#include "services/identify.h"
#include "services/set_discovery.h"
#include "services/transfer.h"
#include "tests/platform/test_platform.h"
#include "tests/support/sample_tracks.h"

namespace {

constexpr kova::MediaType k144 = 4;

// A formatted 1.44 Mbyte diskette whose tracks go through the sample kinds in turn.
std::vector<uint8_t> sample_image() {
    std::vector<uint8_t> image = kova::blank_diskette_image(k144);
    const std::vector<kova::fuzz::SampleTrack> tracks = kova::fuzz::sample_tracks(9216);
    for (std::size_t track = 1; track < image.size() / 9216; ++track) {
        const std::vector<uint8_t>& bytes = tracks[track % tracks.size()].bytes;
        std::copy(bytes.begin(), bytes.end(), image.begin() + track * 9216);
    }
    return image;
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void kova_transfer(benchmark::State& state) {
    const char* directory = std::getenv("KOVA_BENCH_DIR");
    const std::filesystem::path target =
        std::filesystem::path(directory != nullptr ? directory : "/tmp") / "kova-transfer.img";
    const std::vector<uint8_t> image = sample_image();
    kova::HeaderFields fields;
    fields.media_type = k144;

    kova::test::TestPlatform test;
    test.dos.add_file("BENCH._01", kova::encode_image(kova::make_header(fields), image, 9216));
    kova::linux_provider::ImageDrive drive(target.string(), kova::drive_type_1440k,
                                           std::chrono::milliseconds(0));
    kova::DriveDiskServices disk(&drive, nullptr);
    kova::Platform platform{test.dos, disk, test.video, test.keyboard, test.printer, test.cmos};
    auto kova = std::make_unique<kova::Kova>(platform);
    kova::init_video(kova->screen);
    kova::init_keyboard(kova->screen);
    const std::vector<uint8_t> blank = kova::blank_diskette_image(k144);

    for (auto _ : state) {
        state.PauseTiming();
        write_file(target, blank);
        // Each pass writes a fresh blank, which the run would otherwise know again as the
        // diskette it has just written (the image's first track is the blank's).
        kova->diskette.written.clear();
        state.ResumeTiming();
        if (kova::open_archive(*kova, "BENCH._01") != 0 || kova::identify_diskette(*kova) != 0 ||
            kova::transfer_disk(*kova) != 0) {
            state.SkipWithError("the transfer failed");
            break;
        }
        test.dos.close(kova->archive.archive_fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
    std::filesystem::remove(target);
}
BENCHMARK(kova_transfer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
