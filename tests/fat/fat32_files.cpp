#include "tests/fat/fat32_files.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

#include "tests/fat/fat_fields.h"

namespace kova::test {
namespace {

constexpr uint32_t first_data_cluster = 2;
constexpr uint32_t end_of_chain = 0x0FFFFFFF;
constexpr uint32_t cluster_mask = 0x0FFFFFFF;
constexpr std::size_t entry_size = 32;
constexpr uint8_t attribute_volume_label = 0x08;
constexpr uint8_t attribute_directory = 0x10;
constexpr uint8_t attribute_archive = 0x20;
// 3 February 2001, 12:00, as the tests' other diskettes carry it.
constexpr uint16_t dos_date = (2001 - 1980) << 9 | 2 << 5 | 3;
constexpr uint16_t dos_time = 12 << 11;

// "DATA.BIN" as the 11 bytes of a short entry's name; "." and ".." as themselves.
std::array<uint8_t, 11> short_name(const std::string& name) {
    std::array<uint8_t, 11> bytes;
    bytes.fill(' ');
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), bytes.begin());
        return bytes;
    }
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) {
        throw std::runtime_error("not an 8.3 name: " + name);
    }
    std::copy(base.begin(), base.end(), bytes.begin());
    std::copy(extension.begin(), extension.end(), bytes.begin() + 8);
    return bytes;
}

std::array<uint8_t, entry_size> directory_entry(const std::array<uint8_t, 11>& name,
                                                uint8_t attributes, uint32_t cluster,
                                                uint32_t size) {
    std::array<uint8_t, entry_size> entry{};
    std::copy(name.begin(), name.end(), entry.begin());
    entry[11] = attributes;
    put_le16(entry, 14, dos_time);
    put_le16(entry, 16, dos_date);
    put_le16(entry, 18, dos_date);
    put_le16(entry, 20, cluster >> 16);
    put_le16(entry, 22, dos_time);
    put_le16(entry, 24, dos_date);
    put_le16(entry, 26, cluster & 0xFFFF);
    put_le32(entry, 28, size);
    return entry;
}

class Fat32Volume {
  public:
    explicit Fat32Volume(std::vector<uint8_t>& image) : image_(image) {
        bytes_per_sector_ = le16(image, 0x0B);
        const unsigned sectors_per_cluster = image.at(0x0D);
        const unsigned reserved = le16(image, 0x0E);
        fats_ = image.at(0x10);
        fat_sectors_ = le32(image, 0x24);
        if (le16(image, 0x16) != 0 || fat_sectors_ == 0 || bytes_per_sector_ == 0 ||
            sectors_per_cluster == 0) {
            throw std::runtime_error("not a FAT32 boot sector");
        }
        const uint32_t total = le16(image, 0x13) != 0 ? le16(image, 0x13) : le32(image, 0x20);
        root_cluster_ = le32(image, 0x2C);
        fsinfo_sector_ = le16(image, 0x30);
        fat_offset_ = uint64_t{reserved} * bytes_per_sector_;
        data_offset_ = fat_offset_ + uint64_t{fats_} * fat_sectors_ * bytes_per_sector_;
        cluster_bytes_ = uint64_t{sectors_per_cluster} * bytes_per_sector_;
        clusters_ = static_cast<uint32_t>((uint64_t{total} * bytes_per_sector_ - data_offset_) /
                                          cluster_bytes_);
    }

    uint32_t root_cluster() const { return root_cluster_; }
    uint64_t cluster_bytes() const { return cluster_bytes_; }

    // A chain of clusters long enough for `bytes` (at least one cluster when `at_least_one`),
    // its first cluster; 0 for an empty file.
    uint32_t allocate(uint64_t bytes, bool at_least_one) {
        uint64_t count = (bytes + cluster_bytes_ - 1) / cluster_bytes_;
        count = std::max<uint64_t>(count, at_least_one ? 1 : 0);
        uint32_t first = 0;
        uint32_t last = 0;
        for (; count > 0; --count) {
            const uint32_t cluster = free_cluster();
            set_entry(cluster, end_of_chain);
            if (last != 0) {
                set_entry(last, cluster);
            } else {
                first = cluster;
            }
            last = cluster;
        }
        return first;
    }

    // Makes the chain from `first` long enough for `bytes`.
    void extend(uint32_t first, uint64_t bytes) {
        uint32_t last = first;
        uint64_t have = cluster_bytes_;
        while (entry(last) < 0x0FFFFFF8) {
            last = entry(last);
            have += cluster_bytes_;
        }
        for (; have < bytes; have += cluster_bytes_) {
            const uint32_t cluster = free_cluster();
            set_entry(cluster, end_of_chain);
            set_entry(last, cluster);
            last = cluster;
        }
    }

    // Writes `bytes` into the chain from `first`.
    void write_chain(uint32_t first, const std::vector<uint8_t>& bytes) {
        uint64_t done = 0;
        for (uint32_t cluster = first; done < bytes.size(); cluster = entry(cluster)) {
            const uint64_t piece = std::min<uint64_t>(cluster_bytes_, bytes.size() - done);
            std::copy_n(bytes.begin() + static_cast<long>(done), piece,
                        image_.begin() + static_cast<long>(cluster_offset(cluster)));
            done += piece;
        }
    }

    // The FSInfo sector's free cluster count and the next free cluster.
    void update_fsinfo() {
        if (fsinfo_sector_ == 0 || fsinfo_sector_ == 0xFFFF) {
            return;
        }
        uint32_t free = 0;
        for (uint32_t cluster = first_data_cluster; cluster < clusters_ + first_data_cluster;
             ++cluster) {
            free += entry(cluster) == 0 ? 1 : 0;
        }
        const std::size_t at = std::size_t{fsinfo_sector_} * bytes_per_sector_;
        put_le32(image_, at + 488, free);
        put_le32(image_, at + 492, next_free_);
    }

  private:
    uint32_t entry(uint32_t cluster) const {
        return le32(image_, fat_offset_ + uint64_t{cluster} * 4) & cluster_mask;
    }

    void set_entry(uint32_t cluster, uint32_t value) {
        for (unsigned fat = 0; fat < fats_; ++fat) {
            const uint64_t at = fat_offset_ + uint64_t{fat} * fat_sectors_ * bytes_per_sector_ +
                                uint64_t{cluster} * 4;
            const uint32_t kept = le32(image_, at) & ~cluster_mask;
            put_le32(image_, at, kept | value);
        }
    }

    uint32_t free_cluster() {
        for (uint32_t cluster = std::max(next_free_, first_data_cluster);
             cluster < clusters_ + first_data_cluster; ++cluster) {
            if (entry(cluster) == 0) {
                next_free_ = cluster + 1;
                return cluster;
            }
        }
        throw std::runtime_error("the files do not fit on the FAT32 diskette");
    }

    uint64_t cluster_offset(uint32_t cluster) const {
        return data_offset_ + uint64_t{cluster - first_data_cluster} * cluster_bytes_;
    }

    std::vector<uint8_t>& image_;
    unsigned bytes_per_sector_ = 0;
    unsigned fats_ = 0;
    uint32_t fat_sectors_ = 0;
    uint32_t root_cluster_ = 0;
    unsigned fsinfo_sector_ = 0;
    uint64_t fat_offset_ = 0;
    uint64_t data_offset_ = 0;
    uint64_t cluster_bytes_ = 0;
    uint32_t clusters_ = 0;
    uint32_t next_free_ = first_data_cluster;
};

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<uint8_t> with_fat32_files(std::vector<uint8_t> blank, const std::string& label,
                                      const std::vector<PlacedEntry>& entries) {
    Fat32Volume volume(blank);
    // Each directory's entries, its own first: the label in the root, "." and ".." elsewhere.
    std::map<std::string, std::vector<std::array<uint8_t, entry_size>>> directories;
    std::map<std::string, uint32_t> first_cluster = {{"", volume.root_cluster()}};
    std::array<uint8_t, 11> label_name;
    label_name.fill(' ');
    std::copy_n(label.begin(), std::min<std::size_t>(label.size(), 11), label_name.begin());
    directories[""].push_back(directory_entry(label_name, attribute_volume_label, 0, 0));
    // The boot sector's copy of the label, which fsck.fat asks to be the same.
    std::copy(label_name.begin(), label_name.end(), blank.begin() + 0x47);
    for (const PlacedEntry& placed : entries) {
        const std::string parent = parent_of(placed.path);
        if (first_cluster.count(parent) == 0) {
            throw std::runtime_error("no directory " + parent + " before " + placed.path);
        }
        uint32_t cluster = 0;
        if (placed.directory) {
            // A directory of at most a cluster of entries: enough for the tests' trees.
            cluster = volume.allocate(volume.cluster_bytes(), true);
            first_cluster[placed.path] = cluster;
            const uint32_t up = parent.empty() ? 0 : first_cluster[parent];
            directories[placed.path].push_back(
                directory_entry(short_name("."), attribute_directory, cluster, 0));
            directories[placed.path].push_back(
                directory_entry(short_name(".."), attribute_directory, up, 0));
        } else {
            cluster = volume.allocate(placed.bytes.size(), false);
            volume.write_chain(cluster, placed.bytes);
        }
        directories[parent].push_back(
            directory_entry(short_name(name_of(placed.path)),
                            placed.directory ? attribute_directory : attribute_archive, cluster,
                            placed.directory ? 0 : static_cast<uint32_t>(placed.bytes.size())));
    }
    for (const auto& [path, listed] : directories) {
        std::vector<uint8_t> bytes;
        for (const auto& entry : listed) {
            bytes.insert(bytes.end(), entry.begin(), entry.end());
        }
        if (path.empty()) {
            volume.extend(volume.root_cluster(), bytes.size());
        } else if (bytes.size() > volume.cluster_bytes()) {
            throw std::runtime_error("directory " + path + " holds more than a cluster");
        }
        // Zeros after the entries to the end of the cluster: the end of the directory.
        const uint64_t clusters =
            (bytes.size() + volume.cluster_bytes() - 1) / volume.cluster_bytes();
        bytes.resize(std::max<uint64_t>(clusters, 1) * volume.cluster_bytes());
        volume.write_chain(first_cluster[path], bytes);
    }
    volume.update_fsinfo();
    return blank;
}

}  // namespace kova::test
