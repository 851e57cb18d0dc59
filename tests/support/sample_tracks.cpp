#include "tests/support/sample_tracks.h"

#include <algorithm>

namespace kova::fuzz {
namespace {

std::vector<uint8_t> boot_track(std::size_t length) {
    std::vector<uint8_t> track(length, 0);
    // A jump, an OEM name and a BIOS parameter block of a 1.44 Mbyte diskette.
    const uint8_t start[] = {0xEB, 0x3C, 0x90, 'K',  'O',  'V',  'A',  'S',  'E',  'E',
                             'D',  0x00, 0x02, 0x01, 0x01, 0x00, 0x02, 0xE0, 0x00, 0x40,
                             0x0B, 0xF0, 0x09, 0x00, 0x12, 0x00, 0x02, 0x00};
    std::copy(std::begin(start), std::end(start), track.begin());
    track[510] = 0x55;
    track[511] = 0xAA;
    // The first FAT behind it.
    track[512] = 0xF0;
    track[513] = 0xFF;
    track[514] = 0xFF;
    return track;
}

std::vector<uint8_t> text_track(std::size_t length) {
    static const char* const lines[] = {
        "KOVA sample text file, line after line of readable text.",
        "Short line.",
        "A longer line of text that is followed by a run of blanks up to the end:",
        "",
    };
    std::vector<uint8_t> track;
    for (std::size_t line = 0; track.size() < length; ++line) {
        std::string text = lines[line % 4];
        text.resize(80, ' ');
        text += "\r\n";
        track.insert(track.end(), text.begin(), text.end());
    }
    track.resize(length);
    return track;
}

std::vector<uint8_t> noise_track(std::size_t length) {
    std::vector<uint8_t> track(length);
    uint32_t state = 0x2545F491;
    for (uint8_t& byte : track) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state);
    }
    return track;
}

}  // namespace

std::vector<SampleTrack> sample_tracks(std::size_t length) {
    auto name = [&](std::string kind) {
        kind += '_';
        kind += std::to_string(length);
        return kind;
    };
    return {
        {name("empty"), std::vector<uint8_t>(length, 0x00)},
        {name("formatted"), std::vector<uint8_t>(length, 0xF6)},
        {name("boot"), boot_track(length)},
        {name("text"), text_track(length)},
        {name("noise"), noise_track(length)},
    };
}

std::vector<SampleTrack> sample_tracks() {
    std::vector<SampleTrack> all;
    for (std::size_t length : sample_track_lengths) {
        std::vector<SampleTrack> tracks = sample_tracks(length);
        all.insert(all.end(), tracks.begin(), tracks.end());
    }
    return all;
}

}  // namespace kova::fuzz
