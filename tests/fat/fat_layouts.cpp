#include "tests/fat/fat_layouts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "tests/fat/fat32_files.h"
#include "tests/fat/fat_tools.h"
#include "tests/support/temporary_directory.h"

namespace kova::test {
namespace {

namespace fs = std::filesystem;

constexpr DisketteFormat formats[] = {
    {1, "360K", 360, 2, 9, 0xFD, 2, 112}, {2, "1.2M", 1200, 2, 15, 0xF9, 1, 224},
    {3, "720K", 720, 2, 9, 0xF9, 2, 112}, {4, "1.44M", 1440, 2, 18, 0xF0, 1, 224},
    {5, "160K", 160, 1, 8, 0xFE, 1, 64},  {6, "180K", 180, 1, 9, 0xFC, 1, 64},
    {7, "320K", 320, 2, 8, 0xFF, 2, 112},
};

// Whatever the tools put in a date comes from here, so that a layout is the same bytes in
// every process.
constexpr timespec file_time{981173106, 0};  // 3 February 2001

std::string tool(const char* name) {
    std::optional<std::string> path = find_tool(name);
    if (!path) {
        throw std::runtime_error(std::string(name) + " is not installed");
    }
    return *path;
}

void run_or_throw(const char* name, const std::vector<std::string>& arguments,
                  const std::string& expected = {}) {
    ToolRun run = run_tool(tool(name), arguments);
    if (run.status != 0 || run.output.find(expected) == std::string::npos) {
        std::string command = name;
        for (const std::string& argument : arguments) {
            command += " " + argument;
        }
        throw std::runtime_error(command + " (status " + std::to_string(run.status) +
                                 "): " + run.output);
    }
}

// fsck.fat -n where it can read the layout, otherwise mdir, must find the file system sound and
// holding `files` files (the volume label counting as one, as fsck.fat counts it).
void check(const fs::path& image, const FatLayout& layout, unsigned files) {
    if (layout.fats <= 2) {
        run_or_throw("fsck.fat", {"-n", image.string()}, ": " + std::to_string(files) + " files,");
    } else {
        run_or_throw("mdir", {"-a", "-i", image.string(), "::"}, files == 0 ? "No files" : "");
    }
}

void set_time(const fs::path& path) {
    const timespec times[2] = {file_time, file_time};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void write_text(const fs::path& path, const std::string& text) {
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> random_bytes(std::size_t count, std::mt19937& random) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

// The files put on every filled image of one format, and how many entries fsck.fat counts for
// them.
struct FileTree {
    fs::path root;
    std::vector<std::string> top;  // the paths handed to mcopy
    unsigned entries;
};

// The same files with 8.3 names, for a FAT32 diskette, which mtools cannot fill.
std::vector<PlacedEntry> fat32_tree(const FileTree& files) {
    auto file = [&](const char* name, const char* from) {
        return PlacedEntry{name, false, read_file(files.root / from)};
    };
    return {file("README.MD", "README.md"),
            file("RELEASE.TXT", "Release notes.txt"),
            file("RANDOM.BIN", "RANDOM.BIN"),
            {"SUB", true, {}},
            file("SUB/TRANSFER.CPP", "SUB/transfer.cpp"),
            file("SUB/DATA.BIN", "SUB/DATA.BIN"),
            {"SUB/DEEP", true, {}},
            file("SUB/DEEP/EMPTY", "SUB/DEEP/EMPTY")};
}

class LayoutStore {
  public:
    const std::vector<uint8_t>& blank(const FatLayout& layout) {
        auto found = blanks_.find(layout);
        if (found != blanks_.end()) {
            return found->second;
        }
        const fs::path image = made_blank(layout);
        return blanks_.emplace(layout, read_file(image)).first->second;
    }

    const std::vector<uint8_t>& filled(const FatLayout& layout) {
        auto found = filled_.find(layout);
        if (found != filled_.end()) {
            return found->second;
        }
        const fs::path image = made_blank(layout);
        const FileTree& files = tree(layout.media_type);
        if (layout.fat32) {
            write_file(image, with_fat32_files(read_file(image), "RELEASE 4", fat32_tree(files)));
        } else {
            run_or_throw("mlabel", {"-i", image.string(), "::RELEASE 4"});
            std::vector<std::string> arguments = {"-m", "-s", "-i", image.string()};
            arguments.insert(arguments.end(), files.top.begin(), files.top.end());
            arguments.push_back("::");
            run_or_throw("mcopy", arguments);
        }
        check(image, layout, files.entries + 1);
        return filled_.emplace(layout, read_file(image)).first->second;
    }

  private:
    fs::path made_blank(const FatLayout& layout) {
        const DisketteFormat& format = diskette_format(layout.media_type);
        const fs::path image = directory_.path() / ("layout" + std::to_string(++made_) + ".img");
        char geometry[16];
        std::snprintf(geometry, sizeof geometry, "%u/%u", format.heads, format.sectors_per_track);
        char media[8];
        std::snprintf(media, sizeof media, "0x%02X", format.media_descriptor);
        std::vector<std::string> arguments = {"-C", "--invariant",
                                              "-g", geometry,
                                              "-M", media,
                                              "-f", std::to_string(layout.fats),
                                              "-s", std::to_string(layout.sectors_per_cluster),
                                              "-R", std::to_string(layout.reserved_sectors),
                                              "-S", std::to_string(layout.sector_size)};
        if (layout.fat32) {
            arguments.insert(arguments.end(), {"-F", "32"});
        } else {
            arguments.insert(arguments.end(), {"-r", std::to_string(layout.root_entries)});
        }
        arguments.insert(arguments.end(), {image.string(), std::to_string(format.kilobytes)});
        run_or_throw("mkfs.fat", arguments);
        check(image, layout, 0);
        return image;
    }

    // Made once for each format: the random file fills about a third of the diskette.
    const FileTree& tree(int media_type) {
        auto found = trees_.find(media_type);
        if (found != trees_.end()) {
            return found->second;
        }
        const fs::path root = directory_.path() / ("files" + std::to_string(media_type));
        const fs::path source = KOVA_SOURCE_DIR;
        std::mt19937 random(static_cast<unsigned>(media_type));
        fs::create_directories(root / "SUB" / "DEEP");
        // Text from the repository, cut to a size of its own: the files grow, and the smallest
        // layouts (160K with large clusters) have room for no more.
        for (const auto& [from, to] : {std::pair{"README.md", "README.md"},
                                       std::pair{"CMakeLists.txt", "Release notes.txt"}}) {
            std::vector<uint8_t> text = read_file(source / from);
            text.resize(std::min<std::size_t>(text.size(), 16384));
            write_file(root / to, text);
        }
        write_file(root / "RANDOM.BIN",
                   random_bytes(diskette_format(media_type).bytes() / 3, random));
        fs::copy_file(source / "src" / "services" / "transfer.cpp", root / "SUB" / "transfer.cpp");
        write_file(root / "SUB" / "DATA.BIN", random_bytes(6000, random));
        write_text(root / "SUB" / "DEEP" / "EMPTY", "");
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            set_time(entry.path());
        }
        set_time(root / "SUB");
        FileTree files;
        files.root = root;
        for (const char* name : {"README.md", "Release notes.txt", "RANDOM.BIN", "SUB"}) {
            files.top.push_back((root / name).string());
        }
        files.entries = 8;
        return trees_.emplace(media_type, files).first->second;
    }

    TemporaryDirectory directory_;
    int made_ = 0;
    std::map<FatLayout, std::vector<uint8_t>> blanks_;
    std::map<FatLayout, std::vector<uint8_t>> filled_;
    std::map<int, FileTree> trees_;
};

LayoutStore& store() {
    static LayoutStore layouts;
    return layouts;
}

}  // namespace

const DisketteFormat& diskette_format(int media_type) {
    for (const DisketteFormat& format : formats) {
        if (format.media_type == media_type) {
            return format;
        }
    }
    throw std::invalid_argument("no diskette format of media type " + std::to_string(media_type));
}

std::string FatLayout::name() const {
    std::string text =
        std::string(diskette_format(media_type).name) + " -f " + std::to_string(fats) +
        (fat32 ? " -F 32" : " -r " + std::to_string(root_entries)) + " -s " +
        std::to_string(sectors_per_cluster) + " -R " + std::to_string(reserved_sectors);
    return sector_size == 512 ? text : text + " -S " + std::to_string(sector_size);
}

FatLayout standard_layout(int media_type) {
    const DisketteFormat& format = diskette_format(media_type);
    return {media_type, 2, format.standard_root_entries, format.standard_sectors_per_cluster, 1};
}

std::vector<FatLayout> layout_pool(int media_type) {
    const FatLayout standard = standard_layout(media_type);
    const unsigned root = standard.root_entries;
    std::vector<FatLayout> pool = {
        standard,
        {media_type, 1, 16, standard.sectors_per_cluster, 1},
        {media_type, 2, root, 8, 1},
        {media_type, 2, 32, 4, 1},
        {media_type, 2, root, standard.sectors_per_cluster, 32},
        {media_type, 3, 512, 2, 1},
        {media_type, 1, 512, 1, 16},
        {media_type, 3, 16, 8, 32},
        {media_type, 2, 64, 2, 3},
        {media_type, 1, 224, 4, 7},
        {media_type, 3, 112, 1, 2},
        {media_type, 2, 32, 8, 12},
        // Larger logical sectors, each with 16 Kbytes in front of the FATs and a root directory
        // of whole sectors (mtools reads one that ends inside a sector as shorter than mkfs.fat
        // and fsck.fat do).
        {media_type, 2, 128, 1, 16, 1024},
        {media_type, 2, 128, 1, 8, 2048},
        {media_type, 1, 128, 1, 4, 4096},
        {media_type, 2, 0, 1, 32, 512, true},
    };
    return pool;
}

FatLayout random_layout(int media_type, std::mt19937& random) {
    const std::vector<FatLayout> pool = layout_pool(media_type);
    return random() % 4 == 0 ? pool.front() : pool[random() % pool.size()];
}

std::optional<std::string> missing_fat_tools() {
    for (const char* name : {"mkfs.fat", "fsck.fat", "mdir", "mcopy", "mlabel"}) {
        if (!find_tool(name)) {
            return std::string(name) +
                   " is not installed (dosfstools and mtools; scripts/install-deps installs them)";
        }
    }
    return std::nullopt;
}

const std::vector<uint8_t>& blank_image(const FatLayout& layout) {
    return store().blank(layout);
}

const std::vector<uint8_t>& filled_image(const FatLayout& layout) {
    return store().filled(layout);
}

std::vector<uint8_t> with_defect(std::vector<uint8_t> blank, BootDefect defect) {
    switch (defect) {
        case BootDefect::none:
            break;
        case BootDefect::no_fats:
            blank[0x10] = 0;
            break;
        case BootDefect::no_fat_sectors:
            blank[0x16] = blank[0x17] = 0;
            break;
        case BootDefect::no_root_entries:
            blank[0x11] = blank[0x12] = 0;
            break;
    }
    return blank;
}

const char* defect_name(BootDefect defect) {
    switch (defect) {
        case BootDefect::none:
            break;
        case BootDefect::no_fats:
            return "0 FATs";
        case BootDefect::no_fat_sectors:
            return "0 sectors per FAT";
        case BootDefect::no_root_entries:
            return "0 root entries";
    }
    return "none";
}

}  // namespace kova::test
