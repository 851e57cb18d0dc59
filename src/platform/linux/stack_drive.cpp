#include "platform/linux/stack_drive.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/linux/no_replace_rename.h"

namespace kova::linux_provider {

namespace {

// The names in `directory` of regular files (not links to them), in name order; names that
// begin with a dot are left out.
std::vector<std::string> regular_file_names(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string name = entry.path().filename().string();
        std::error_code entry_error;
        if (name.front() == '.' || !entry.is_regular_file(entry_error) ||
            entry.is_symlink(entry_error)) {
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

StackDrive::StackDrive(std::string directory, std::optional<uint8_t> type,
                       std::chrono::milliseconds track_delay, const OpenedFile* source)
    : directory_(std::move(directory)), track_delay_(track_delay), source_(source) {
    put_in_next();
    std::optional<MediumGeometry> first = medium();
    type_ = type ? *type : first ? native_drive_type(*first) : drive_type_1440k;
}

StackDrive::~StackDrive() {
    take_out();
}

std::unique_ptr<ImageFile> StackDrive::offered(const std::string& name) const {
    // The file opened is the one looked at: a link put there meanwhile is not followed.
    auto image = std::make_unique<ImageFile>(directory_ + "/" + name, track_delay_,
                                             ImageFile::Links::refused);
    image->load();
    std::optional<FileIdentity> identity = image->identity();
    if (!identity || taken_out_.count(*identity) != 0 || refused_.count(*identity) != 0 ||
        !image->single_link() || !image->holds_no_files()) {
        return nullptr;
    }
    return image;
}

void StackDrive::put_in(std::unique_ptr<ImageFile> image) {
    current_ = std::move(image);
    offered_ = current_ ? current_->identity() : std::nullopt;
    watch_.put_in();
    holding_.clear();
}

void StackDrive::put_in_next() {
    current_.reset();
    for (const std::string& name : regular_file_names(directory_)) {
        if (std::unique_ptr<ImageFile> image = offered(name)) {
            put_in(std::move(image));
            return;
        }
    }
    put_in(nullptr);
}

bool StackDrive::change_diskette() {
    if (!current_) {
        return false;
    }
    if (std::optional<FileIdentity> identity = current_->identity()) {
        refused_.insert(*identity);
    }
    // The blanks after the refused one in name order come first, then those before it.
    std::vector<std::string> names = regular_file_names(directory_);
    const std::string current = std::filesystem::path(current_->path()).filename().string();
    std::rotate(names.begin(), std::upper_bound(names.begin(), names.end(), current), names.end());
    for (const std::string& name : names) {
        if (std::unique_ptr<ImageFile> image = offered(name)) {
            put_in(std::move(image));
            changed_ = true;
            return true;
        }
    }
    return false;
}

void StackDrive::take_out() {
    if (!current_) {
        return;
    }
    std::optional<FileIdentity> identity = current_->identity();
    std::string path = current_->path();
    bool whole = watch_.holds_image() && !holding_.empty();
    current_.reset();  // synced and closed before it gets its name
    if (identity) {
        taken_out_.insert(*identity);
        if (whole) {
            // The user's own ending stays, so that a tool that goes by it still finds the file.
            std::string extension = std::filesystem::path(path).extension().string();
            rename_without_replacing(path, *identity, directory_, holding_,
                                     extension.empty() ? ".img" : extension);
        }
    }
}

void StackDrive::transfer_begins() {
    holding_.clear();
    if (source_ == nullptr || source_->name.empty()) {
        return;
    }
    if (source_->openings != counted_opening_) {
        counted_opening_ = source_->openings;
        transfers_from_opening_ = 0;
    }
    ++transfers_from_opening_;
    holding_ = source_->name + (transfers_from_opening_ > 1 ? ".label" : "");
}

std::string StackDrive::current_path() const {
    return current_ ? current_->path() : "";
}

std::string StackDrive::diskette_path() const {
    return current_ ? current_->path() : directory_;
}

std::string StackDrive::why_empty() const {
    if (current_ && current_->geometry()) {
        return "";
    }
    return "no blank diskette image is left in the stack " + directory_ +
           " (kovatool mkblank --count=N --directory=" + directory_ + " makes more)";
}

std::optional<MediumGeometry> StackDrive::medium() {
    return current_ ? current_->geometry() : std::nullopt;
}

bool StackDrive::write_protected() {
    return current_ && current_->write_protected();
}

bool StackDrive::read_sectors(uint32_t first, std::span<uint8_t> buffer) {
    return current_ && current_->read(first, buffer);
}

bool StackDrive::write_sectors(uint32_t first, std::span<const uint8_t> data) {
    if (!current_) {
        return false;
    }
    // A protected diskette stays in: nothing was written on it.
    if (!current_->write_protected()) {
        watch_.written();
    }
    return current_->write(first, data);
}

bool StackDrive::flush(FlushPoint point) {
    if (point == FlushPoint::before_read) {
        return true;
    }
    bool synced = !current_ || current_->sync();
    switch (point) {
        case FlushPoint::after_sector_write:
            watch_.sector_flushed();
            break;
        case FlushPoint::track_layout_set:
            if (watch_.layout_set(synced)) {
                transfer_begins();
            }
            break;
        default:
            break;  // a disk reset only puts the data on the medium
    }
    return synced;
}

void StackDrive::before_boot_sector_read() {
    watch_.boot_sector_read();
    // The blank just put in for one refused is the one to look at; any other read of the boot
    // sector follows an answer of the user, who may have changed the stack meanwhile.
    if (changed_) {
        changed_ = false;
        return;
    }
    refused_.clear();
    if (watch_.touched()) {
        take_out();
        put_in_next();
        return;
    }
    if (current_) {
        // The same diskette, looked at again as it is now: still the file offered, one name,
        // no files.
        current_->load();
        if (current_->identity() == offered_ && current_->single_link() &&
            current_->holds_no_files()) {
            return;
        }
    }
    put_in_next();  // blanks may also have been added to a stack that was used up
}

}  // namespace kova::linux_provider
