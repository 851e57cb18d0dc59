// The track record stream over arbitrary bytes, for every media type, with read errors and
// dialog answers.
//
// Input: the media row (taken modulo 7), eight dialog answers (one per bit, 1 Enter), the number
// of a DOS read that fails (0: none), then the bytes behind the header: the records.
//
// The transfer's reading of one image must stop (two records per cylinder, or Esc), never touch
// the track buffer past the media's track length, and leave the file open where it was.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "format/media.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_run.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "services/track_stream.h"

using kova::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    auto run = kova::fuzz::make_run();
    kova::Kova& kova = run->kova;
    kova::test::TestDos& dos = run->provider.dos;

    const kova::MediaGeometry& media = kova::fuzz::set_media(kova, input.byte() % 7);
    run->script_answers(input.byte());
    if (const uint8_t failing_read = input.byte(); failing_read != 0) {
        dos.fail_read_call(failing_read);
    }
    const std::span<const uint8_t> records = input.rest();
    dos.add_file("A._01", std::vector<uint8_t>(records.begin(), records.end()));
    kova.archive.archive_fd = *dos.open_read("A._01");

    std::array<uint8_t, kova::max_track_bytes>& track = kova.archive.track_buffer;
    for (std::size_t i = 0; i < track.size(); ++i) {
        track[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    const std::array<uint8_t, kova::max_track_bytes> before = track;
    const std::size_t track_bytes = kova.diskette.track_bytes;
    try {
        for (int record = 0; record < 2 * media.cylinders; ++record) {
            if (kova::read_track_record(kova) != 0) {
                break;
            }
            // memcmp rather than a loop, which the coverage instrumentation would slow down.
            require(std::memcmp(track.data() + track_bytes, before.data() + track_bytes,
                                track.size() - track_bytes) == 0);
        }
    } catch (const kova::test::ScriptExhausted&) {
        // More dialogs than answers: the run ends here.
    }
    require(dos.open_files().size() == 1);
    return 0;
}
