#pragma once
// Encoding the tracks of an image on several processors at once. Packing a track in its
// shortest form is a chain of dependent steps over every byte, so a set's text and program
// tracks are far slower to encode than to read or write; they are shared out one track at a
// time, each thread with an encoder of its own, and the records are put together in track order.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "format/archive_header.h"
#include "format/archive_writer.h"

namespace kova::tool {

class ParallelEncoder {
  public:
    // Encodes on `jobs` threads, the caller's among them.
    explicit ParallelEncoder(unsigned jobs);
    ~ParallelEncoder();
    ParallelEncoder(const ParallelEncoder&) = delete;
    ParallelEncoder& operator=(const ParallelEncoder&) = delete;

    // Appends what ArchiveEncoder::append_image appends, byte for byte; false, and nothing
    // appended, for an image of the wrong shape.
    bool append_image(std::vector<uint8_t>& file, const ArchiveHeader& header,
                      std::span<const uint8_t> image, uint16_t track_bytes);

  private:
    // Encodes tracks of the current image until none is left.
    void take_tracks(ArchiveEncoder& encoder);
    void help();

    ArchiveEncoder encoder_;  // the caller's thread's
    std::vector<std::thread> helpers_;
    std::vector<std::vector<uint8_t>> records_;  // of each track, kept from image to image

    // The current image, set before a round starts and left alone until it ends.
    std::span<const uint8_t> image_;
    std::size_t track_bytes_ = 0;
    std::size_t tracks_ = 0;
    std::atomic<std::size_t> next_track_{0};

    std::mutex mutex_;
    std::condition_variable round_started_;
    std::condition_variable round_ended_;
    std::size_t round_ = 0;  // counts the images
    std::size_t busy_ = 0;   // helpers still at work in this round
    bool stopping_ = false;
};

}  // namespace kova::tool
