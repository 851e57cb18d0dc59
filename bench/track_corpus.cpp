#include "bench/track_corpus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "format/archive_writer.h"
#include "format/track_record.h"

namespace kova::bench {
namespace {

constexpr std::size_t image_bytes = 1474560;
constexpr std::size_t track_bytes = 9216;

std::string kind_of(const std::vector<uint8_t>& track, const std::vector<uint8_t>& record,
                    std::size_t index) {
    switch (static_cast<TrackEncoding>(record[2])) {
        case TrackEncoding::fill:
            return "fill";
        case TrackEncoding::raw:
            return "raw";
        default:
            break;
    }
    if (index == 0) {
        return "boot";
    }
    const auto printable = std::count_if(track.begin(), track.end(), [](uint8_t b) {
        return (b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\t';
    });
    if (printable * 10 >= static_cast<long>(track.size()) * 9) {
        return "text";
    }
    const auto empty =
        std::count_if(track.begin(), track.end(), [](uint8_t b) { return b == 0 || b == 0xF6; });
    return empty * 2 >= static_cast<long>(track.size()) ? "sparse" : "binary";
}

}  // namespace

std::map<std::string, std::vector<CorpusTrack>> load_track_corpus(const std::string& directory) {
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == ".img" && entry.file_size() == image_bytes) {
            images.push_back(entry.path());
        }
    }
    std::sort(images.begin(), images.end());
    std::map<std::string, std::vector<CorpusTrack>> corpus;
    std::set<std::vector<uint8_t>> seen;
    for (const std::filesystem::path& path : images) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        for (std::size_t index = 0; index * track_bytes < image.size(); ++index) {
            std::vector<uint8_t> track(image.begin() + index * track_bytes,
                                       image.begin() + (index + 1) * track_bytes);
            if (!seen.insert(track).second) {
                continue;
            }
            std::vector<uint8_t> record = encode_track(track);
            const std::string kind = kind_of(track, record, index);
            corpus[kind].push_back({std::move(track), std::move(record)});
        }
    }
    return corpus;
}

const std::map<std::string, std::vector<CorpusTrack>>& bench_corpus() {
    static const auto corpus = [] {
        const char* directory = std::getenv("KOVA_BENCH_DIR");
        const std::filesystem::path root = directory != nullptr ? directory : "/tmp";
        const std::filesystem::path images = root / "corpus";
        if (!std::filesystem::is_directory(images)) {
            std::fprintf(stderr, "no diskette images in %s: bench/run puts them there\n",
                         images.c_str());
            std::exit(2);
        }
        return load_track_corpus(images.string());
    }();
    return corpus;
}

}  // namespace kova::bench
