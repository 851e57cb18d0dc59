#pragma once
// A drive fed from a stack of blank diskettes (`--drive-a=DIRECTORY`): the blank image files of
// the directory, taken in name order. An image that holds files, a symbolic link, a file with
// another hard link or any other kind of file is never offered, so that nothing written before
// is written over, in the stack or elsewhere; a blank looked at again must still be the file
// offered. A diskette that
// has been written is taken out at the next read of its boot sector and the next blank is put
// in; when none is left the drive is empty. A blank that the identification refuses (of another
// format than the image) stays in the stack, and the next blank that has not been refused since
// the user last answered is put in instead, so that a stack of blanks of several formats serves
// a set of several formats. One that holds its image whole (transfer_watch.h)
// is renamed after the archive file it was written from, with the ending it had (NAME._01.img,
// NAME._01.IMA, or NAME._01.label.img for the laser-label diskette), never replacing a file; a
// failed one keeps its name.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/linux/image_file.h"
#include "platform/linux/linux_drive.h"
#include "platform/linux/opened_file.h"
#include "platform/linux/transfer_watch.h"

namespace kova::linux_provider {

class StackDrive : public LinuxDrive {
  public:
    // `type` is the drive type given on the command line; without it the drive is the one that
    // takes the format of the first blank of the stack natively (1.44M for an empty stack).
    // `source` is the archive file being read (null: written diskettes keep their names); it
    // must outlive the drive.
    StackDrive(std::string directory, std::optional<uint8_t> type,
               std::chrono::milliseconds track_delay, const OpenedFile* source = nullptr);
    // Takes out the diskette in the drive, renaming it when it holds its image.
    ~StackDrive() override;
    StackDrive(const StackDrive&) = delete;
    StackDrive& operator=(const StackDrive&) = delete;

    uint8_t drive_type() override { return type_; }
    std::optional<MediumGeometry> medium() override;
    bool write_protected() override;
    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override;
    bool write_sectors(uint32_t first, std::span<const uint8_t> data) override;
    bool flush(FlushPoint point) override;
    void before_boot_sector_read() override;
    bool change_diskette() override;

    // The path of the diskette in the drive; empty when the stack is used up.
    std::string current_path() const;
    std::string diskette_path() const override;
    std::string write_error() const override { return current_ ? current_->write_error() : ""; }
    // No blank left in the stack.
    std::string why_empty() const override;

  private:
    // The blank image `name` of the directory when it may be offered: not taken out, not
    // refused since the user last answered; null otherwise.
    std::unique_ptr<ImageFile> offered(const std::string& name) const;
    // `image` (null: none) is the diskette in the drive now, nothing written on it yet.
    void put_in(std::unique_ptr<ImageFile> image);
    // Puts in the first blank of the directory, in name order, that may be offered.
    void put_in_next();
    // Takes the diskette out for good, renamed when it holds its image.
    void take_out();
    // A transfer begins: what it writes is named after the archive file being read, the
    // second transfer from one opening of it being its laser-label image.
    void transfer_begins();

    std::string directory_;
    std::chrono::milliseconds track_delay_;
    const OpenedFile* source_;
    uint8_t type_;
    std::unique_ptr<ImageFile> current_;
    std::optional<FileIdentity> offered_;  // what current_ was when it was put in
    std::set<FileIdentity> taken_out_;     // never offered again in this run
    std::set<FileIdentity> refused_;       // by the identification, since the user last answered
    bool changed_ = false;                 // a refused blank was replaced since the last boot read
    TransferWatch watch_;
    std::string holding_;  // the name the diskette in the drive gets, without ".img"
    uint64_t counted_opening_ = 0;
    int transfers_from_opening_ = 0;
};

}  // namespace kova::linux_provider
