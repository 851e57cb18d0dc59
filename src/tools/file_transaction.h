#pragma once
// The files one command makes, made whole or not at all. Each file is written to a temporary
// file beside its place; commit() syncs them and then gives every one its name. Until the commit
// has finished, a failure, an interruption or the end of the transaction removes every
// temporary file, takes back the files already placed (putting back any file that --force
// replaced) and removes the directories it made.
//
// A new file is placed without replacing one that appeared meanwhile, by the Linux provider's
// rename (no_replace_rename.h), which works on every file system, exFAT and FAT too.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/tool_status.h"

namespace kova::tool {

class FileTransaction {
  public:
    // With `overwrite`, files that exist already are replaced; otherwise they are refused.
    explicit FileTransaction(bool overwrite) : overwrite_(overwrite) {}
    ~FileTransaction();
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // Makes `path` a directory, with its missing parents; the transaction takes back the ones
    // it made.
    Status make_directories(const std::string& path);

    // Refuses, before anything is written, a path that exists already (unless overwriting) or
    // that is a directory.
    Status check_free(const std::string& path) const;

    // Writes `bytes` to a temporary file that is to become `path`, synced by the commit at the
    // latest.
    Status add(const std::string& path, std::span<const uint8_t> bytes);

    // Syncs and places every file added. On a failure or an interruption, everything is taken
    // back.
    Status commit();

    // Takes back everything done so far (also done by the destructor before a commit).
    void roll_back();

  private:
    struct Entry {
        std::string path;
        std::string temporary;  // the written file until it is placed
        std::string replaced;   // where a file it replaced waits until the commit ends
        bool placed = false;
        int unsynced = -1;  // the temporary file's descriptor, open until it is synced
    };
    // Gives `entry` its name; `last` when no file is placed behind it.
    Status place(Entry& entry, bool last);
    // Moves the file that `entry` replaces to a name of its own, kept until the commit ends.
    Status move_aside(Entry& entry);
    // Syncs and closes the temporary file of `entry`.
    Status sync(Entry& entry);

    bool overwrite_;
    bool committed_ = false;
    std::vector<Entry> entries_;
    std::vector<std::string> made_directories_;
    std::size_t unsynced_count_ = 0;
};

}  // namespace kova::tool
