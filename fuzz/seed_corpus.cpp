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

#include "format/archive_names.h"
#include "format/archive_writer.h"
#include "format/blank_format.h"
#include "format/media.h"
#include "format/packed_encoder.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/sample_tracks.h"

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

// As for the decoder, with the seed of the buffer's content before behind the track length.
std::map<std::string, Bytes> packed_fast_path_seeds() {
    std::map<std::string, Bytes> seeds;
    for (const kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks()) {
        Bytes seed;
        append_16(seed, track.bytes.size());
        append_16(seed, seeds.size());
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

// A whole image of a format: sample tracks first, then formatted tracks, as on a diskette that
// is partly full. A whole image keeps a seed small, since the formatted tracks are fill records.
Bytes partly_full_image(const kova::MediaGeometry& media, std::size_t track_bytes) {
    Bytes image;
    for (const kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks(track_bytes)) {
        append(image, track.bytes);
    }
    image.resize(2 * std::size_t{media.cylinders} * track_bytes, 0xF6);
    return image;
}

// The records of a partly full image of each format.
std::map<std::string, Bytes> track_stream_seeds() {
    std::map<std::string, Bytes> seeds;
    for (uint8_t row = 0; row < 7; ++row) {
        const kova::MediaGeometry& media = kova::media_table[row];
        const std::size_t track_bytes = std::size_t{media.sectors_per_track} * 512;
        const Bytes image = partly_full_image(media, track_bytes);
        kova::HeaderFields fields;
        fields.media_type = static_cast<uint8_t>(media.type);
        const Bytes file = kova::encode_image(kova::make_header(fields), image,
                                              static_cast<uint16_t>(track_bytes));
        // Media row, all answers Enter, no failing read, the records behind the header.
        Bytes seed = {row, 0xFF, 0};
        seed.insert(seed.end(), file.begin() + kova::header_bytes, file.end());
        seeds["image_type_" + std::to_string(media.type)] = seed;
    }
    return seeds;
}

// The standard boot sector of each format, inserted for an image of its own type and of the
// next one.
std::map<std::string, Bytes> boot_sector_seeds() {
    std::map<std::string, Bytes> seeds;
    for (uint8_t row = 0; row < 7; ++row) {
        const uint8_t type = static_cast<uint8_t>(kova::media_table[row].type);
        const auto boot = kova::standard_boot_sector(type);
        for (uint8_t header_type : {type, static_cast<uint8_t>(type % 7 + 1)}) {
            Bytes seed = {header_type, row, 0x01};
            append(seed, *boot);
            seeds["type_" + std::to_string(type) + "_for_" + std::to_string(header_type)] = seed;
        }
    }
    return seeds;
}

// Whole archive files of every format, with and without a label image, behind a flags byte
// of 0 and of 1: the seeds of the kovatool targets.
std::map<std::string, Bytes> kovatool_seeds() {
    std::map<std::string, Bytes> seeds;
    for (uint8_t row = 0; row < 7; ++row) {
        const kova::MediaGeometry& media = kova::media_table[row];
        const std::size_t track_bytes = std::size_t{media.sectors_per_track} * 512;
        const Bytes image = partly_full_image(media, track_bytes);
        kova::HeaderFields fields;
        fields.media_type = static_cast<uint8_t>(media.type);
        fields.description = "Seed archive";
        fields.label_text = "SEED\nfor kovatool";
        const auto header = kova::make_header(fields);
        const auto geometry = static_cast<uint16_t>(track_bytes);
        const Bytes data = kova::encode_image(header, image, geometry);
        Bytes labelled = data;
        Bytes label_image(image.size(), 0xE5);
        append(labelled, kova::encode_image(header, label_image, geometry));
        const std::string type = std::to_string(media.type);
        for (uint8_t flags : {0, 1}) {
            const std::string suffix = "_flags_" + std::to_string(flags);
            Bytes seed = {flags};
            append(seed, data);
            seeds["type_" + type + suffix] = seed;
            seed = {flags};
            append(seed, labelled);
            seeds["type_" + type + "_with_label" + suffix] = seed;
        }
    }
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

// Mapfiles of a 1.44M diskette (the input's first byte chooses the size): one of every status a
// block may have, as ddrescue writes them, and one as old versions wrote it, without its pass.
std::map<std::string, Bytes> rescue_map_seeds() {
    const auto seed = [](const std::string& text) {
        Bytes bytes = {6};  // 1.44M, the seventh format
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    return {
        {"every_status", seed("# Mapfile. Created by GNU ddrescue version 1.27\n"
                              "# current_pos  current_status  current_pass\n"
                              "0x00120000     ?               1\n"
                              "#      pos        size  status\n"
                              "0x00000000  0x00117000  +\n0x00117000  0x00000200  -\n"
                              "0x00117200  0x00001000  /\n0x00118200  0x00007E00  *\n"
                              "0x00120000  0x00048000  ?\n")},
        {"old_status_line", seed("0 +\n0 1474560 +\n")},
    };
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_corpus DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    write_seeds(directory, "packed_decoder", packed_decoder_seeds());
    write_seeds(directory, "packed_fast_path", packed_fast_path_seeds());
    write_seeds(directory, "packed_round_trip", packed_round_trip_seeds());
    write_seeds(directory, "packed_encoder", packed_round_trip_seeds());
    write_seeds(directory, "archive_header", archive_header_seeds());
    write_seeds(directory, "track_stream", track_stream_seeds());
    write_seeds(directory, "boot_sector", boot_sector_seeds());
    write_seeds(directory, "rescue_map", rescue_map_seeds());
    for (const char* tool :
         {"kovatool_verify", "kovatool_extract", "kovatool_info", "kovatool_compare"}) {
        write_seeds(directory, tool, kovatool_seeds());
    }
    return 0;
}
