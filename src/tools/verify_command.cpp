#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "archive/archive_names.h"
#include "archive/image_reader.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/json_text.h"
#include "tools/set_check.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool verify [OPTIONS] PATH...\n"
    "Checks archive files, and set directories (every NAME._nn file in them), in full: the\n"
    "signature, every record decoding to whole tracks, nothing missing or left over, the\n"
    "stored checksums of the data and the label image; for a set also missing members,\n"
    "members that disagree on the number of diskettes, and a disk_number that is not the\n"
    "file's number. One line per file (OK, or what is wrong and where), set lines, and a\n"
    "summary line.\n"
    "\n"
    "      --json      machine-readable output: one JSON object\n"
    "  -j, --jobs=N    check N files at a time (default: one per processor)\n"
    "\n"
    "A progress bar is drawn on standard error when it is a terminal.\n";

constexpr OptionSpec options[] = {{"json", false}, {"jobs", true, 'j'}};

struct FileCheck {
    std::string path;
    MemberFile member;
    bool unreadable = false;
};

struct SetCheck {
    std::string directory;
    std::string name;
    std::vector<std::string> problems;
};

// Reads and checks one archive file in full; `file` is the buffer it is read into.
void check_file(FileCheck& check, std::vector<uint8_t>& file) {
    Status status = read_whole_file(check.path, file);
    if (!status.ok()) {
        check.unreadable = true;
        // The path leads the line already.
        check.member.problems.push_back(status.message.substr(check.path.size() + 2));
        return;
    }
    const ArchiveRead archive = read_archive(file, ImageUse::checksum_only);
    check.member.problems = describe_archive_faults(archive);
    if (archive.data.fault != ImageFault::header_cut &&
        archive.data.fault != ImageFault::bad_signature) {
        check.member.disk_number = archive.data.header.disk_number();
        check.member.disk_count = archive.data.header.disk_count();
    }
    check_member_number(check.member);
}

// Draws the progress bar over the line it is on.
void draw_progress(std::ostream& err, std::size_t done, std::size_t total) {
    constexpr std::size_t width = 30;
    const std::size_t filled = total == 0 ? width : done * width / total;
    err << "\rkovatool verify: [" << std::string(filled, '#') << std::string(width - filled, '.')
        << "] " << done << "/" << total << " files" << std::flush;
}

// Checks every file, `jobs` at a time.
void check_files(std::vector<FileCheck>& checks, unsigned jobs, ToolOutput& output) {
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex mutex;
    std::condition_variable progressed;
    const bool progress = output.err_is_terminal && checks.size() > 1;
    auto work = [&] {
        std::vector<uint8_t> file;  // one buffer for every file this worker reads
        for (std::size_t i; (i = next++) < checks.size();) {
            check_file(checks[i], file);
            std::lock_guard lock(mutex);
            ++done;
            progressed.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::min<std::size_t>(jobs, checks.size()); ++i) {
        workers.emplace_back(work);
    }
    {
        std::unique_lock lock(mutex);
        for (std::size_t drawn = SIZE_MAX; done < checks.size();) {
            if (progress && drawn != done) {
                drawn = done;
                draw_progress(output.err, done, checks.size());
            }
            progressed.wait(lock);
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (progress) {
        output.err << "\r" << std::string(60, ' ') << "\r" << std::flush;
    }
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The files to check, in the order given (a directory's members in name order), and the sets
// of the directories given.
Status collect(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
               std::vector<std::pair<SetCheck, std::vector<std::size_t>>>& sets) {
    for (const std::string& path : paths) {
        if (!is_directory(path)) {
            checks.push_back({path, {base_name(path), {}, {}, {}}, false});
            continue;
        }
        std::vector<std::string> names;
        Status status = list_files(path, names);
        if (!status.ok()) {
            return status;
        }
        std::map<std::string, std::size_t> set_of_base;  // case-folded base -> index in sets
        for (const std::string& name : names) {
            if (split_file_name(name).extension.compare(0, 2, "._") != 0) {
                continue;  // not "*._*": no member of a set
            }
            const std::string base = split_file_name(name).base;
            auto [place, inserted] = set_of_base.emplace(lower(base), sets.size());
            if (inserted) {
                sets.push_back({{path, base, {}}, {}});
            }
            sets[place->second].second.push_back(checks.size());
            checks.push_back({join_path(path, name), {name, {}, {}, {}}, false});
        }
        if (set_of_base.empty()) {
            return Status::failure(exit_file_error, path + ": no archive files (NAME._nn) in it");
        }
    }
    return Status::good();
}

void write_json_list(std::ostream& out, const std::vector<std::string>& items) {
    out << "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out << (i ? ", " : "") << json_string(items[i]);
    }
    out << "]";
}

Status verify(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.empty()) {
        return Status::failure(exit_usage,
                               "kovatool verify: no archive or directory given (see kovatool "
                               "verify --help)");
    }
    // The files are independent and the report keeps their order, so by default every
    // processor takes a share.
    unsigned jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 256u);
    if (parsed.has("jobs")) {
        Status status = parse_number(parsed.value("jobs"), 1, 256, "kovatool verify: -j", jobs);
        if (!status.ok()) {
            return status;
        }
    }
    std::vector<FileCheck> checks;
    std::vector<std::pair<SetCheck, std::vector<std::size_t>>> sets;
    Status status = collect(parsed.operands, checks, sets);
    if (!status.ok()) {
        return status;
    }
    check_files(checks, jobs, output);
    for (auto& [set, members] : sets) {
        std::vector<MemberFile*> files;
        for (std::size_t index : members) {
            files.push_back(&checks[index].member);
        }
        set.problems = check_set(set.name, files);
    }

    std::size_t good_files = 0;
    std::size_t set_problems = 0;
    for (const FileCheck& check : checks) {
        good_files += check.member.problems.empty();
    }
    for (const auto& [set, members] : sets) {
        set_problems += set.problems.size();
    }
    const bool all_good = good_files == checks.size() && set_problems == 0;
    // Every problem is in the report already.
    const Status result = all_good ? Status::good() : Status::failure(exit_damaged, "");

    if (parsed.has("json")) {
        output.out << "{\"files\": [";
        for (std::size_t i = 0; i < checks.size(); ++i) {
            output.out << (i ? ", " : "") << "{\"path\": " << json_string(checks[i].path)
                       << ", \"good\": " << (checks[i].member.problems.empty() ? "true" : "false")
                       << ", \"problems\": ";
            write_json_list(output.out, checks[i].member.problems);
            output.out << "}";
        }
        output.out << "], \"sets\": [";
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const SetCheck& set = sets[i].first;
            output.out << (i ? ", " : "") << "{\"directory\": " << json_string(set.directory)
                       << ", \"name\": " << json_string(set.name)
                       << ", \"good\": " << (set.problems.empty() ? "true" : "false")
                       << ", \"problems\": ";
            write_json_list(output.out, set.problems);
            output.out << "}";
        }
        output.out << "], \"files_checked\": " << checks.size()
                   << ", \"files_good\": " << good_files
                   << ", \"good\": " << (all_good ? "true" : "false") << "}\n";
        return result;
    }
    for (const FileCheck& check : checks) {
        output.out << check.path << ": ";
        if (check.member.problems.empty()) {
            output.out << "OK\n";
            continue;
        }
        for (std::size_t i = 0; i < check.member.problems.size(); ++i) {
            output.out << (i ? "; " : "") << check.member.problems[i];
        }
        output.out << "\n";
    }
    for (const auto& [set, members] : sets) {
        for (const std::string& problem : set.problems) {
            output.out << join_path(set.directory, set.name) << ": " << problem << "\n";
        }
    }
    output.out << "kovatool verify: " << checks.size()
               << (checks.size() == 1 ? " file, " : " files, ") << good_files << " good, "
               << checks.size() - good_files << " damaged";
    if (!sets.empty()) {
        output.out << "; " << sets.size() << (sets.size() == 1 ? " set, " : " sets, ")
                   << set_problems << (set_problems == 1 ? " set problem" : " set problems");
    }
    output.out << "\n";
    return result;
}

}  // namespace

int verify_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool verify", help, output, verify);
}

}  // namespace kova::tool
