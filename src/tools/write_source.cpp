#include "tools/write_source.h"

#include <algorithm>

#include "format/archive_header.h"
#include "format/image_reader.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_source.h"

namespace kova::tool {
namespace {

bool begins_with_signature(const std::vector<uint8_t>& bytes) {
    ArchiveHeader header;
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), header.bytes.begin());
    return bytes.size() >= 4 && header.has_signature();
}

// The image of the archive `bytes` that `label` chooses, as kova writes it.
Status archive_image(const std::string& path, const std::vector<uint8_t>& bytes, bool label,
                     ToolOutput& output, WriteSource& source) {
    ArchiveRead archive = read_archive(bytes);
    ImageRead* image = label ? (archive.label ? &*archive.label : nullptr) : &archive.data;
    if (image == nullptr && archive.data.complete()) {
        return Status::failure(exit_refused, path + ": holds no label image");
    }
    for (const std::string& fault : describe_archive_faults(archive)) {
        output.error(path + ": " + fault);
    }
    if (image == nullptr || !image->complete()) {
        return Status::failure(exit_damaged, path + ": damaged, nothing written");
    }
    source.what = label ? "the label image of " + path : path;
    source.format = format_of_media_type(archive.data.header.media_type());
    // The head-1 records of a single-sided format have no place on the diskette.
    to_disk_image(*source.format, image->image, 0);
    source.image = std::move(image->image);
    return Status::good();
}

}  // namespace

Status read_write_source(const std::string& path, bool label, ToolOutput& output,
                         WriteSource& source) {
    std::vector<uint8_t> bytes;
    Status status =
        read_whole_file(path, bytes, largest_archive_input, ", more than any archive file holds");
    if (!status.ok()) {
        return status;
    }
    if (begins_with_signature(bytes)) {
        return archive_image(path, bytes, label, output, source);
    }
    if (label) {
        return Status::failure(exit_usage, path +
                                               ": --label takes the label image of an archive "
                                               "file, and this is none");
    }
    source.what = path;
    source.format = format_of_image_size(bytes.size());
    if (source.format == nullptr) {
        return Status::failure(exit_refused, path + ": " + std::to_string(bytes.size()) + " bytes" +
                                                 not_an_image_size() + ", and no archive file");
    }
    source.image = std::move(bytes);
    return Status::good();
}

}  // namespace kova::tool
