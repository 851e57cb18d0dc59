#include "tools/archive_images.h"

#include "format/image_reader.h"
#include "tools/fault_text.h"
#include "tools/file_source.h"

namespace kova::tool {
namespace {

// "cylinder 3 head 1 to cylinder 39 head 1" for the tracks of `read` that are not in the file.
std::string missing_tracks(const ImageRead& read, const DiskFormat& format) {
    if (read.tracks_read >= format.geometry.tracks()) {
        return "";
    }
    const std::size_t last = format.geometry.tracks() - 1;
    return read.tracks_read == last ? track_name(last)
                                    : track_name(read.tracks_read) + " to " + track_name(last);
}

}  // namespace

Status archive_images(const std::string& path, const ExtractRules& rules, ArchiveImages& result) {
    result = {};
    std::vector<uint8_t> buffer;
    FileSource source(buffer);
    Status status = source.open(path);
    if (!status.ok()) {
        return status;
    }
    // The images are decoded straight into their own buffers and written from there.
    ArchiveRead archive = read_archive(source);
    if (!source.status().ok()) {
        return source.status();
    }
    result.faults = describe_archive_faults(archive);
    for (const std::string& note : describe_archive_notes(archive)) {
        (rules.strict ? result.faults : result.notes).push_back(note);
    }
    result.has_label = archive.label.has_value();
    if (archive.data.fault != ImageFault::header_cut && archive.data.signature) {
        result.disk_number = archive.data.header.disk_number();
        result.disk_count = archive.data.header.disk_count();
    }
    if (!result.faults.empty() && !rules.keep) {
        return Status::good();
    }
    result.format = format_of_media_type(archive.data.header.media_type());
    if (archive.data.fault == ImageFault::header_cut || result.format == nullptr) {
        return Status::failure(exit_damaged, path + ": no image to write");
    }
    ImageRead* images[] = {&archive.data, archive.label ? &*archive.label : nullptr};
    for (ImageRead* image : images) {
        if (image == nullptr || image->fault == ImageFault::header_cut) {
            continue;
        }
        if (!rules.both_heads && !to_disk_image(*result.format, image->image, image->tracks_read)) {
            return Status::failure(
                exit_refused, path + ": head-1 tracks of a " + std::string(result.format->name) +
                                  " image hold data; --both-heads writes them too");
        }
        result.images.push_back(
            {image == images[1], std::move(image->image), missing_tracks(*image, *result.format)});
    }
    return Status::good();
}

void report_reading(const std::string& path, const ArchiveImages& archive, bool notes,
                    ToolOutput& output) {
    if (notes) {
        for (const std::string& note : archive.notes) {
            output.error(path + ": note: " + note);
        }
    }
    for (const std::string& fault : archive.faults) {
        output.error(path + ": " + fault);
    }
}

void report_missing_tracks(const std::string& name, const ArchiveImage& image, ToolOutput& output) {
    if (!image.missing_tracks.empty()) {
        output.error(name + ": " + image.missing_tracks + " not in the archive, written as zeros");
    }
}

}  // namespace kova::tool
