#include "tools/background_writer.h"

namespace kova::tool {

BackgroundWriter::BackgroundWriter(FileTransaction& files)
    : files_(files), thread_([this] { write_files(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

Status BackgroundWriter::add(const std::string& path, std::vector<uint8_t>& bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_; });
    if (!failure_.ok()) {
        return failure_;
    }
    path_ = path;
    bytes_.swap(bytes);
    waiting_ = true;
    changed_.notify_all();
    return Status::good();
}

Status BackgroundWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_; });
    return failure_;
}

void BackgroundWriter::write_files() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) {
            return;
        }
        // The caller waits for `bytes_` only once it hands over the next file.
        lock.unlock();
        Status status = files_.add(path_, bytes_);
        lock.lock();
        if (failure_.ok()) {
            failure_ = std::move(status);
        }
        waiting_ = false;
        changed_.notify_all();
    }
}

}  // namespace kova::tool
