#include "format/packed_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/fat/fat_layouts.h"
#include "tests/reference/reference_packer.h"

namespace kova {
namespace {

using Bytes = std::vector<uint8_t>;

// PackedEncoder works over the places where runs of equal bytes begin and end; the reference
// takes every byte in turn. Both must give the same bytes, not merely as short ones.
void expect_as_reference(PackedEncoder& encoder, const Bytes& track, const std::string& what) {
    const std::span<const uint8_t> packed = encoder.pack(track);
    const Bytes expected = test::reference_pack(track);
    ASSERT_EQ(Bytes(packed.begin(), packed.end()), expected) << what;
}

// Tracks of runs: each run of a random length from `lengths` (1 up to its bound, or exactly its
// bound when the bound is negative) and a byte from the first `alphabet` values, next to equal
// runs now and then.
Bytes runs_track(std::mt19937& random, std::size_t size, std::vector<int> lengths, int alphabet) {
    Bytes track;
    while (track.size() < size) {
        const int bound = lengths[random() % lengths.size()];
        const auto length = static_cast<std::size_t>(bound < 0 ? -bound : 1 + random() % bound);
        track.insert(track.end(), length, static_cast<uint8_t>(random() % alphabet));
    }
    track.resize(size);
    return track;
}

// Tracks built to meet every closed form: text with doubled letters and indents, runs just
// below, at and above 255, 256 to 258, 510 to 513 and beyond, literal stretches longer than 256
// bytes between them, at every length up to past the largest track.
TEST(PackedEncoderTest, SameBytesAsTheReferenceOnTracksOfRuns) {
    struct Kind {
        const char* what;
        std::vector<int> lengths;
        int alphabet;
    } kinds[] = {
        {"single bytes of two values", {1}, 2},
        {"text: mostly single bytes, doubles and indents", {1, 1, 1, 1, 2, 3, 8}, 96},
        {"short runs", {4}, 256},
        {"long runs among single bytes", {1, 1, 600}, 256},
        {"runs near the limit", {1, -253, -254, -255, -256, -257, -258, -259}, 3},
        {"runs twice the limit", {1, 2, -509, -510, -511, -512, -513, -514}, 3},
        {"runs of any length up to three times the limit", {800, 3}, 4},
        {"literal stretches between long runs", {1, 1, 1, 1, 1, 1, 1, 1, -300}, 200},
    };
    std::mt19937 random(24);
    PackedEncoder encoder;
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 60; ++round) {
            const std::size_t size = round % 10 == 0 ? 9216 : random() % 2600;
            const Bytes track = runs_track(random, size, kind.lengths, kind.alphabet);
            expect_as_reference(encoder, track,
                                std::string(kind.what) + ", " + std::to_string(size) + " bytes");
        }
    }
    for (const std::size_t size : {0u, 1u, 2u, 3u, 255u, 256u, 257u, 511u, 512u, 513u}) {
        expect_as_reference(encoder, Bytes(size, 0xF6), "one value, " + std::to_string(size));
    }
}

// The tracks of diskettes the program did not make: blanks of mkfs.fat and images that mcopy
// filled with text and random data, and 9,216-byte pieces of this machine's programs and
// headers, as the benchmarks' corpus holds.
TEST(PackedEncoderTest, SameBytesAsTheReferenceOnRealTracks) {
    PackedEncoder encoder;
    if (const auto missing = test::missing_fat_tools()) {
        GTEST_SKIP() << *missing;
    }
    for (const int media_type : {1, 2, 4}) {
        const std::vector<test::FatLayout> pool = test::layout_pool(media_type);
        for (const test::FatLayout& layout : {pool.front(), pool.back()}) {
            const test::DisketteFormat& format = test::diskette_format(media_type);
            const std::size_t track_bytes = format.sectors_per_track * 512;
            for (const Bytes* image : {&test::blank_image(layout), &test::filled_image(layout)}) {
                for (std::size_t at = 0; at + track_bytes <= image->size(); at += track_bytes) {
                    const Bytes track(image->begin() + static_cast<long>(at),
                                      image->begin() + static_cast<long>(at + track_bytes));
                    expect_as_reference(encoder, track,
                                        layout.name() + ", byte " + std::to_string(at));
                }
            }
        }
    }
    std::size_t files = 0;
    for (const char* folder : {"/usr/bin", "/usr/include"}) {
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.file_size() > 9216) {
                paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        paths.resize(std::min<std::size_t>(paths.size(), 24));
        for (const std::filesystem::path& path : paths) {
            std::ifstream in(path, std::ios::binary);
            const Bytes content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
            for (std::size_t at = 0; at + 9216 <= content.size() && at < 8 * 9216; at += 9216) {
                const Bytes track(content.begin() + static_cast<long>(at),
                                  content.begin() + static_cast<long>(at + 9216));
                expect_as_reference(encoder, track, path.string() + ", byte " + std::to_string(at));
            }
            ++files;
        }
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace kova
