#include "tools/parallel_encoder.h"

#include <system_error>

namespace kova::tool {

ParallelEncoder::ParallelEncoder(unsigned jobs) {
    for (unsigned i = 1; i < jobs; ++i) {
        try {
            helpers_.emplace_back([this] { help(); });
        } catch (const std::system_error&) {
            break;  // no thread more (memory or a limit): the tracks go to those there are
        }
    }
}

ParallelEncoder::~ParallelEncoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    round_started_.notify_all();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

bool ParallelEncoder::append_image(std::vector<uint8_t>& file, const ArchiveHeader& header,
                                   std::span<const uint8_t> image, uint16_t track_bytes) {
    if (helpers_.empty()) {
        return encoder_.append_image(file, header, image, track_bytes);
    }
    if (!ArchiveEncoder::append_header(file, header, image, track_bytes)) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        image_ = image;
        track_bytes_ = track_bytes;
        tracks_ = image.size() / track_bytes;
        if (records_.size() < tracks_) {
            records_.resize(tracks_);
        }
        next_track_ = 0;
        busy_ = helpers_.size();
        ++round_;
    }
    round_started_.notify_all();
    take_tracks(encoder_);
    {
        std::unique_lock lock(mutex_);
        round_ended_.wait(lock, [this] { return busy_ == 0; });
    }
    for (std::size_t track = 0; track < tracks_; ++track) {
        file.insert(file.end(), records_[track].begin(), records_[track].end());
    }
    return true;
}

void ParallelEncoder::take_tracks(ArchiveEncoder& encoder) {
    for (std::size_t track; (track = next_track_++) < tracks_;) {
        records_[track].clear();
        encoder.append_track(records_[track], image_.subspan(track * track_bytes_, track_bytes_));
    }
}

void ParallelEncoder::help() {
    ArchiveEncoder encoder;
    std::size_t rounds_done = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            round_started_.wait(lock, [&] { return stopping_ || round_ != rounds_done; });
            if (stopping_) {
                return;
            }
            rounds_done = round_;
        }
        take_tracks(encoder);
        std::lock_guard lock(mutex_);
        if (--busy_ == 0) {
            round_ended_.notify_one();
        }
    }
}

}  // namespace kova::tool
