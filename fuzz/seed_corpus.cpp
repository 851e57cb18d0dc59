// Writes the seed corpus of every fuzz target, made with the archive writer: well-formed
// archives, tracks and headers from which the fuzzer starts its mutations.
//
//   seed_corpus DIRECTORY   writes DIRECTORY/<target>/<seed> for every target

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_names.h"
#include "archive/archive_writer.h"
#include "archive/packed_encoder.h"
#include "fuzz_input.h"
#include "sample_tracks.h"

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void append_16(Bytes& out, std::size_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

std::map<std::string, Bytes> packed_decoder_seeds() {
    std::map<std::string, Bytes> seeds;
    for (const kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks()) {
        Bytes seed;
        append_16(seed, track.bytes.size());
        append(seed, kova::pack_track(track.bytes));
        seeds[track.name] = seed;
    }
    return seeds;
}

std::map<std::string, Bytes> packed_round_trip_seeds() {
    std::map<std::string, Bytes> seeds;
    for (const kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks()) {
        Bytes seed;
        append_16(seed, track.bytes.size());
        append(seed, track.bytes);
        seeds[track.name] = seed;
    }
    return seeds;
}

// An archive file of a few tracks: the header fuzzer reads no further than the first records.
Bytes short_archive(uint8_t number, uint8_t count, uint8_t media_type) {
    kova::HeaderFields fields;
    fields.media_type = media_type;
    fields.disk_number = number;
    fields.disk_count = count;
    fields.description = "Seed set for the fuzzer";
    fields.label_text = "SEED\nDiskette " + std::to_string(number);
    kova::ArchiveFileBuilder file;
    file.header(kova::make_header(fields));
    for (const kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks()) {
        if (track.bytes.size() == 4608) {
            file.track(track.bytes);
        }
    }
    return file.data();
}

// A name as the fuzzer takes it: its length, then each character as its index in the alphabet.
void append_name(Bytes& seed, const std::string& name) {
    seed.push_back(static_cast<uint8_t>(name.size()));
    for (char c : name) {
        seed.push_back(static_cast<uint8_t>(kova::fuzz::name_alphabet.find(c)));
    }
}

void append_file(Bytes& seed, const std::string& name, const Bytes& content) {
    append_name(seed, name);
    append_16(seed, content.size());
    append(seed, content);
}

std::map<std::string, Bytes> archive_header_seeds() {
    std::map<std::string, Bytes> seeds;
    for (uint8_t count : {1, 2, 3}) {
        Bytes seed = {0, 0, 0xFF, count};
        for (uint8_t number = 1; number <= count; ++number) {
            append_file(seed, kova::archive_file_name("AB", number),
                        short_archive(number, count, 3));
        }
        seeds["set_of_" + std::to_string(count)] = seed;
    }
    // Single-file mode: /F:A/B._0a.
    Bytes single = {1, 0, 0xFF, 1};
    append_file(single, "A/B._0a", short_archive(10, 12, 4));
    append_name(single, "A/B._0a");
    seeds["single_file"] = single;
    return seeds;
}

void write_seeds(const std::filesystem::path& directory, const std::string& target,
                 const std::map<std::string, Bytes>& seeds) {
    std::filesystem::create_directories(directory / target);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(directory / target / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_corpus DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    write_seeds(directory, "packed_decoder", packed_decoder_seeds());
    write_seeds(directory, "packed_round_trip", packed_round_trip_seeds());
    write_seeds(directory, "archive_header", archive_header_seeds());
    return 0;
}
