#include "tests/fat/fat_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include "tests/fat/fat_fields.h"

namespace kova::test {
namespace {

constexpr std::size_t sector_size = 512;
constexpr std::size_t entry_size = 32;
constexpr uint8_t end_of_directory = 0x00;
constexpr uint8_t deleted_entry = 0xE5;
constexpr uint8_t stands_for_e5 = 0x05;  // a first name byte E5h is kept as 05h
constexpr uint8_t attribute_volume_label = 0x08;
constexpr uint8_t attribute_directory = 0x10;
// Read-only, hidden, system and volume label together mark a piece of a long name.
constexpr uint8_t attribute_long_name = 0x0F;
constexpr uint8_t long_name_last = 0x40;  // in the ordinal of the first piece stored
constexpr uint8_t lower_case_base = 0x08;
constexpr uint8_t lower_case_extension = 0x10;
constexpr uint32_t first_data_cluster = 2;
constexpr uint32_t fat16_clusters = 4085;  // from this many clusters on, FAT entries are 16-bit
constexpr unsigned deepest_directory = 32;

// The parameters of a boot sector that say where everything lies.
struct Parameters {
    unsigned bytes_per_sector;
    unsigned sectors_per_cluster;
    unsigned reserved_sectors;
    unsigned fats;
    unsigned root_entries;
    uint32_t total_sectors;
    uint32_t sectors_per_fat;
};

// The parameters of the old formats that are known by the FAT ID byte alone, from the days of
// diskettes without a parameter block: FEh 160K, FCh 180K, FFh 320K, FDh 360K, F9h 720K.
std::optional<Parameters> parameters_by_fat_id(uint8_t fat_id) {
    switch (fat_id) {
        case 0xFE:
            return Parameters{sector_size, 1, 1, 2, 64, 320, 1};
        case 0xFC:
            return Parameters{sector_size, 1, 1, 2, 64, 360, 2};
        case 0xFF:
            return Parameters{sector_size, 2, 1, 2, 112, 640, 1};
        case 0xFD:
            return Parameters{sector_size, 2, 1, 2, 112, 720, 2};
        case 0xF9:
            return Parameters{sector_size, 2, 1, 2, 112, 1440, 3};
        default:
            return std::nullopt;
    }
}

bool power_of_two(unsigned value) {
    return value != 0 && (value & (value - 1)) == 0;
}

}  // namespace

uint64_t FatPlaces::root_start() const {
    return root_bytes != 0 || root_cluster < first_data_cluster
               ? root_offset
               : data_offset + uint64_t{root_cluster - first_data_cluster} * cluster_bytes;
}

// Neither the jump at the start nor the signature 55h AAh at the end is asked for, nor a media
// descriptor of F0h or more: DOS and the FAT tools read a parameter block without them (mdir
// asks for the descriptor, fsck.fat does not). A boot sector without one (0 bytes per sector)
// leaves the format to the FAT ID byte that starts the first FAT in sector 1, followed by FFh
// FFh, as DOS reads the diskettes of its first versions. No reserved sector puts the first FAT
// over the boot sector, as mtools takes it. Without a FAT there is no file system: mtools then
// reads the first FAT's place as the root directory and shows its bytes as names, but fsck.fat
// refuses it and the program never leaves one behind on a failed diskette.
std::optional<FatPlaces> fat_places(std::span<const uint8_t> image) {
    if (image.size() < sector_size) {
        return std::nullopt;
    }
    Parameters parameters{le16(image, 0x0B), image[0x0D],       le16(image, 0x0E), image[0x10],
                          le16(image, 0x11), le16(image, 0x13), le16(image, 0x16)};
    if (parameters.total_sectors == 0) {
        parameters.total_sectors = le32(image, 0x20);
    }
    const bool fat32 = parameters.bytes_per_sector != 0 && parameters.sectors_per_fat == 0;
    uint32_t root_cluster = 0;
    if (fat32) {
        parameters.sectors_per_fat = le32(image, 0x24);
        parameters.root_entries = 0;
        root_cluster = le32(image, 0x2C);
    }
    if (parameters.bytes_per_sector == 0) {
        std::optional<Parameters> old;
        if (image.size() >= 2 * sector_size && image[sector_size + 1] == 0xFF &&
            image[sector_size + 2] == 0xFF) {
            old = parameters_by_fat_id(image[sector_size]);
        }
        if (!old) {
            return std::nullopt;
        }
        parameters = *old;
    }
    if (!power_of_two(parameters.bytes_per_sector) || parameters.bytes_per_sector < 32 ||
        parameters.bytes_per_sector > 8192 || parameters.sectors_per_cluster == 0 ||
        parameters.fats == 0 || parameters.total_sectors == 0 || parameters.sectors_per_fat == 0) {
        return std::nullopt;
    }
    const uint64_t sector = parameters.bytes_per_sector;
    FatPlaces places{};
    places.fat_offset = parameters.reserved_sectors * sector;
    places.fats = parameters.fats;
    places.fat_bytes = parameters.sectors_per_fat * sector;
    places.root_offset = places.fat_offset + places.fats * places.fat_bytes;
    places.root_bytes = uint64_t{parameters.root_entries} * entry_size;
    places.root_cluster = root_cluster;
    // The root directory fills whole sectors.
    places.data_offset = places.root_offset + (places.root_bytes + sector - 1) / sector * sector;
    if (places.data_offset > image.size()) {
        return std::nullopt;
    }
    places.cluster_bytes = parameters.sectors_per_cluster * sector;
    const uint64_t total_bytes = uint64_t{parameters.total_sectors} * sector;
    places.clusters =
        total_bytes > places.data_offset
            ? static_cast<uint32_t>((total_bytes - places.data_offset) / places.cluster_bytes)
            : 0;
    places.fat_bits = fat32 ? 32 : places.clusters >= fat16_clusters ? 16 : 12;
    return places;
}

namespace {

void append_utf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string utf8_of(const std::u16string& name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        uint32_t code = name[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (name[++i] - 0xDC00);
        }
        append_utf8(text, code);
    }
    return text;
}

// The long name that the pieces before a short entry spell, pieces kept last first.
class LongName {
  public:
    void add(std::span<const uint8_t> entry) {
        const unsigned ordinal = entry[0] & 0x3F;
        if (entry[0] & long_name_last) {
            next_ = ordinal;
            checksum_ = entry[13];
            name_.clear();
        }
        if (ordinal == 0 || ordinal != next_ || entry[13] != checksum_) {
            reset();
            return;
        }
        std::u16string piece;
        for (std::size_t at : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
            const char16_t unit = static_cast<char16_t>(le16(entry, at));
            if (unit == 0) {
                break;
            }
            piece += unit;
        }
        name_ = piece + name_;
        --next_;
        complete_ = next_ == 0;
    }

    // The long name for the short entry `entry`, when the pieces were whole and are its own.
    std::optional<std::string> take_for(std::span<const uint8_t> entry) {
        uint8_t sum = 0;
        for (std::size_t i = 0; i < 11; ++i) {
            sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
        }
        std::optional<std::string> name;
        if (complete_ && sum == checksum_ && !name_.empty()) {
            name = utf8_of(name_);
        }
        reset();
        return name;
    }

    void reset() {
        next_ = 0;
        complete_ = false;
        name_.clear();
    }

  private:
    unsigned next_ = 0;
    uint8_t checksum_ = 0;
    bool complete_ = false;
    std::u16string name_;
};

std::string trimmed(std::span<const uint8_t> bytes, bool lower_case) {
    std::size_t length = bytes.size();
    while (length > 0 && bytes[length - 1] == ' ') {
        --length;
    }
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (lower_case && byte >= 'A' && byte <= 'Z') {
            byte = static_cast<uint8_t>(byte - 'A' + 'a');
        }
        text += static_cast<char>(byte);
    }
    return text;
}

// The 8.3 name as DOS tools show it, in lower case where the entry's case bits ask for it.
std::string short_name(std::span<const uint8_t> entry) {
    std::array<uint8_t, 8> base;
    std::copy_n(entry.begin(), 8, base.begin());
    if (base[0] == stands_for_e5) {
        base[0] = deleted_entry;
    }
    std::string name = trimmed(base, entry[12] & lower_case_base);
    std::string extension = trimmed(entry.subspan(8, 3), entry[12] & lower_case_extension);
    return extension.empty() ? name : name + "." + extension;
}

class Reader {
  public:
    Reader(std::span<const uint8_t> image, const FatPlaces& places)
        : image_(image), places_(places) {}

    void read_root(DosView& view) {
        std::vector<uint8_t> root = places_.root_bytes != 0
                                        ? bytes(places_.root_offset, places_.root_bytes)
                                        : chain(places_.root_cluster);
        read_directory(view, root, "", 0);
    }

  private:
    // The bytes from `offset` on that lie inside the image.
    std::vector<uint8_t> bytes(uint64_t offset, uint64_t count) const {
        const std::size_t begin = std::min<uint64_t>(image_.size(), offset);
        const std::size_t end = std::min<uint64_t>(image_.size(), offset + count);
        return {image_.begin() + begin, image_.begin() + end};
    }

    bool is_data_cluster(uint32_t cluster) const {
        return cluster >= first_data_cluster && cluster - first_data_cluster < places_.clusters;
    }

    // The first FAT's entry for `cluster`; 0 (free) where the FAT lies outside the image.
    uint32_t fat_entry(uint32_t cluster) const {
        const uint64_t fat = places_.fat_offset;
        const uint64_t fat_end = std::min<uint64_t>(fat + places_.fat_bytes, image_.size());
        if (places_.fat_bits == 32) {
            const uint64_t at = fat + uint64_t{cluster} * 4;
            return at + 4 <= fat_end ? le32(image_, at) & 0x0FFFFFFF : 0;
        }
        if (places_.fat_bits == 16) {
            const uint64_t at = fat + uint64_t{cluster} * 2;
            return at + 2 <= fat_end ? le16(image_, at) : 0;
        }
        const uint64_t at = fat + cluster + cluster / 2;
        if (at + 2 > fat_end) {
            return 0;
        }
        const unsigned pair = le16(image_, at);
        return cluster % 2 == 1 ? pair >> 4 : pair & 0xFFF;
    }

    // The clusters of the chain from `first` on, each taken once. DOS reads a directory's
    // first cluster from its entry whatever the FAT says of it; a FAT32 root directory's from
    // the boot sector.
    std::vector<uint8_t> chain(uint32_t first) {
        std::vector<uint8_t> read;
        for (uint32_t cluster = first; is_data_cluster(cluster) && seen_.insert(cluster).second;
             cluster = fat_entry(cluster)) {
            std::vector<uint8_t> part =
                bytes(places_.data_offset +
                          uint64_t{cluster - first_data_cluster} * places_.cluster_bytes,
                      places_.cluster_bytes);
            read.insert(read.end(), part.begin(), part.end());
        }
        return read;
    }

    void read_directory(DosView& view, std::span<const uint8_t> directory,
                        const std::string& prefix, unsigned depth) {
        LongName long_name;
        for (std::size_t at = 0; at + entry_size <= directory.size(); at += entry_size) {
            std::span<const uint8_t> entry = directory.subspan(at, entry_size);
            const uint8_t attributes = entry[11];
            if (entry[0] == end_of_directory) {
                return;
            }
            if (entry[0] == deleted_entry) {
                long_name.reset();
            } else if ((attributes & 0x3F) == attribute_long_name) {
                long_name.add(entry);
            } else if (attributes & attribute_volume_label) {
                if (depth == 0 && !view.volume_label) {
                    view.volume_label = trimmed(entry.first(11), false);
                }
                long_name.reset();
            } else {
                const std::string name = short_name(entry);
                std::optional<std::string> long_form = long_name.take_for(entry);
                if (depth > 0 && (name == "." || name == "..")) {
                    continue;
                }
                DosEntry found;
                found.path = prefix + long_form.value_or(name);
                found.directory = attributes & attribute_directory;
                found.size = le32(entry, 28);
                view.entries.push_back(found);
                if (found.directory && depth < deepest_directory) {
                    std::vector<uint8_t> inside = chain(le16(entry, 26));
                    read_directory(view, inside, found.path + "/", depth + 1);
                }
            }
        }
    }

    std::span<const uint8_t> image_;
    FatPlaces places_;
    std::set<uint32_t> seen_;
};

}  // namespace

DosView what_dos_sees(std::span<const uint8_t> image) {
    DosView view;
    std::optional<FatPlaces> places = fat_places(image);
    if (!places) {
        return view;
    }
    view.accepted = true;
    Reader(image, *places).read_root(view);
    return view;
}

std::vector<std::string> DosView::bare_listing() const {
    std::vector<std::string> lines;
    for (const DosEntry& entry : entries) {
        lines.push_back("::/" + entry.path + (entry.directory ? "/" : ""));
    }
    return lines;
}

std::string DosView::summary() const {
    if (!accepted) {
        return "DOS finds no FAT file system";
    }
    if (entries.empty()) {
        return "DOS sees no files";
    }
    const std::vector<std::string> lines = bare_listing();
    std::string text = "DOS sees " + std::to_string(entries.size()) + ":";
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
        text += " ";
        for (unsigned char c : lines[i]) {
            if (c >= 0x20 && c < 0x7F) {
                text += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                text += escaped;
            }
        }
    }
    return entries.size() > 8 ? text + " ..." : text;
}

}  // namespace kova::test
