#pragma once
// Files of a FileTransaction written by a thread of their own, so that the next file can be made
// meanwhile: a set's archives are built while the one before goes to the disk. One file is
// written at a time, and one more waits at most.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/file_transaction.h"
#include "tools/tool_status.h"

namespace kova::tool {

class BackgroundWriter {
  public:
    explicit BackgroundWriter(FileTransaction& files);
    // Waits for the file being written.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands `bytes` over to be added to the transaction as `path`, once the file before is
    // written; `bytes` then holds that file's buffer, to make the next file in. The first
    // failure of a file handed over before, if any (nothing more is written after one).
    Status add(const std::string& path, std::vector<uint8_t>& bytes);

    // Waits until every file handed over is written: good, or the first failure.
    Status finish();

  private:
    void write_files();

    FileTransaction& files_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string path_;
    std::vector<uint8_t> bytes_;  // the file to write, while `waiting_`
    bool waiting_ = false;        // a file is handed over and not yet written
    bool stopping_ = false;
    Status failure_;
    std::thread thread_;  // last: it starts once everything else is in place
};

}  // namespace kova::tool
