#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "format/image_reader.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_source.h"
#include "tools/interruption.h"
#include "tools/json_text.h"
#include "tools/progress_bar.h"
#include "tools/set_check.h"
#include "tools/set_directory.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool verify [OPTIONS] PATH...\n"
    "Checks archive files, and set directories (every NAME._nn file in them), in full, as kova\n"
    "reads them when it writes each file as the first diskette of a run: the signature, every\n"
    "record read through, the stored checksums of the data and the label image against what\n"
    "kova would write; for a set also missing members, members that disagree on the number of\n"
    "diskettes, and a disk_number that is not the file's number. One line per file (OK, or\n"
    "what is wrong and where), a line per note, set lines, and a summary line. PATH - reads one\n"
    "archive from standard input.\n"
    "\n"
    "Oddities that kova writes all the same are notes, with what kova does with them: an\n"
    "unknown encoding (kova keeps the previous track), packed data that ends short of its\n"
    "track or runs past it, a packed length above 18,432, a label image header without its\n"
    "signature, bytes behind the label image.\n"
    "\n"
    "      --strict    count every note as damage, for archive makers who want clean files\n"
    "      --json      machine-readable output: one JSON object\n"
    "  -j, --jobs=N    check N files at a time (default: one per processor)\n"
    "  -q, --quiet     report nothing but the files that cannot be read; the exit code tells\n"
    "\n"
    "A progress bar is drawn on standard error when it is a terminal.\n";

constexpr OptionSpec options[] = {
    {"json", false}, {"jobs", true, 'j'}, {"strict", false}, {"quiet", false, 'q'}};

struct FileCheck {
    std::string path;
    MemberFile member;               // its problems are the file's damage
    std::vector<std::string> notes;  // what kova tolerates (damage with --strict)
    Status error;                    // the file could not be read
};

struct SetCheck {
    std::string directory;
    std::string name;
    std::vector<std::string> problems;
};

// Reads and checks one archive file in full; `buffer` is the buffer it is read through.
void check_file(FileCheck& check, std::vector<uint8_t>& buffer, bool strict) {
    FileSource source(buffer);
    check.error = source.open(check.path);
    if (!check.error.ok()) {
        return;
    }
    const ArchiveRead archive = read_archive(source, ImageUse::checksum_only);
    if (!source.status().ok()) {
        check.error = source.status();
        return;
    }
    check.member.problems = describe_archive_faults(archive);
    check.notes = describe_archive_notes(archive);
    if (archive.data.fault != ImageFault::header_cut && !archive.data.signature) {
        // No archive at all: what its bytes would decode to says nothing, the signature says it.
        check.member.problems.resize(1);
        check.notes.clear();
    }
    if (strict) {
        check.member.problems.insert(check.member.problems.end(), check.notes.begin(),
                                     check.notes.end());
        check.notes.clear();
    }
    if (archive.data.fault != ImageFault::header_cut && archive.data.signature) {
        check.member.disk_number = archive.data.header.disk_number();
        check.member.disk_count = archive.data.header.disk_count();
    }
    check_member_number(check.member);
}

// Checks every file, `jobs` at a time; stops early at an interruption.
void check_files(std::vector<FileCheck>& checks, unsigned jobs, bool strict, ToolOutput& output) {
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex mutex;
    std::condition_variable progressed;
    auto work = [&] {
        std::vector<uint8_t> buffer;  // one buffer for every file this worker reads
        for (std::size_t i; !interrupted() && (i = next++) < checks.size();) {
            check_file(checks[i], buffer, strict);
            std::lock_guard lock(mutex);
            ++done;
            progressed.notify_one();
        }
        std::lock_guard lock(mutex);
        progressed.notify_one();
    };
    // Drawn before any worker starts, so that the bar is seen even when they finish at once.
    ProgressBar bar(output, checks.size() > 1, 2 * std::to_string(checks.size()).size() + 7);
    bar.draw(0, checks.size(), "files");
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::min<std::size_t>(jobs, checks.size()); ++i) {
        workers.emplace_back(work);
    }
    {
        std::unique_lock lock(mutex);
        for (std::size_t drawn = 0; done < checks.size() && !interrupted();) {
            if (drawn != done) {
                drawn = done;
                bar.draw(done, checks.size(), "files");
            }
            // A signal does not wake the wait: look again every little while.
            progressed.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
    if (!interrupted()) {
        bar.draw(checks.size(), checks.size(), "files");
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

FileCheck file_check(const std::string& path, const std::string& name) {
    FileCheck check;
    check.path = path;
    check.member.name = name;
    return check;
}

// The files to check, in the order given (a directory's members in name order), and the sets
// of the directories given.
Status collect(const std::vector<std::string>& paths, std::vector<FileCheck>& checks,
               std::vector<std::pair<SetCheck, std::vector<std::size_t>>>& sets) {
    for (const std::string& path : paths) {
        if (path == standard_stream || !is_directory(path)) {
            checks.push_back(file_check(path, base_name(path)));
            continue;
        }
        DirectorySets found;
        if (Status status = sets_in_directory(path, found); !status.ok()) {
            return status;
        }
        const std::size_t first_set = sets.size();
        for (const std::string& name : found.names) {
            sets.push_back({{path, name, {}}, {}});
        }
        for (const SetMember& member : found.members) {
            sets[first_set + member.set].second.push_back(checks.size());
            checks.push_back(file_check(join_path(path, member.file), member.file));
        }
    }
    if (std::count_if(checks.begin(), checks.end(),
                      [](const FileCheck& check) { return check.path == standard_stream; }) > 1) {
        return Status::failure(exit_usage, "standard input (-) can be read only once");
    }
    return Status::good();
}

struct Totals {
    std::size_t good = 0;
    std::size_t unreadable = 0;
    std::size_t notes = 0;
    std::size_t set_problems = 0;
    bool all_good(std::size_t files) const { return good == files && set_problems == 0; }
};

void write_json(std::ostream& out, const std::vector<FileCheck>& checks,
                const std::vector<std::pair<SetCheck, std::vector<std::size_t>>>& sets,
                const Totals& totals, bool strict) {
    out << "{\"files\": [";
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const FileCheck& check = checks[i];
        const bool good = check.error.ok() && check.member.problems.empty();
        out << (i ? ", " : "") << "{" << json_name_member("path", check.path)
            << ", \"good\": " << (good ? "true" : "false") << ", \"problems\": ";
        out << json_list(check.member.problems);
        out << ", \"notes\": ";
        out << json_list(check.notes);
        if (!check.error.ok()) {
            out << ", \"error\": " << json_string(check.error.message);
        }
        out << "}";
    }
    out << "], \"sets\": [";
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const SetCheck& set = sets[i].first;
        out << (i ? ", " : "") << "{" << json_name_member("directory", set.directory) << ", "
            << json_name_member("name", set.name)
            << ", \"good\": " << (set.problems.empty() ? "true" : "false") << ", \"problems\": ";
        out << json_list(set.problems);
        out << "}";
    }
    out << "], \"files_checked\": " << checks.size() << ", \"files_good\": " << totals.good
        << ", \"files_unreadable\": " << totals.unreadable << ", \"notes\": " << totals.notes
        << ", \"strict\": " << (strict ? "true" : "false")
        << ", \"good\": " << (totals.all_good(checks.size()) ? "true" : "false") << "}\n";
}

void write_text(ToolOutput& output, const std::vector<FileCheck>& checks,
                const std::vector<std::pair<SetCheck, std::vector<std::size_t>>>& sets,
                const Totals& totals) {
    for (const FileCheck& check : checks) {
        if (!check.error.ok()) {
            report_failure(output, check.error);
            continue;
        }
        std::string line = check.path + ": ";
        for (std::size_t i = 0; i < check.member.problems.size(); ++i) {
            line += (i ? "; " : "") + check.member.problems[i];
        }
        output.report(check.member.problems.empty() ? line + "OK" : line);
        for (const std::string& note : check.notes) {
            output.report(check.path + ": note: " + note);
        }
    }
    for (const auto& [set, members] : sets) {
        for (const std::string& problem : set.problems) {
            output.report(join_path(set.directory, set.name) + ": " + problem);
        }
    }
    const std::size_t files = checks.size();
    std::string summary = "kovatool verify: " + std::to_string(files) +
                          (files == 1 ? " file, " : " files, ") + std::to_string(totals.good) +
                          " good, " + std::to_string(files - totals.good - totals.unreadable) +
                          " damaged";
    if (totals.unreadable > 0) {
        summary += ", " + std::to_string(totals.unreadable) + " unreadable";
    }
    if (totals.notes > 0) {
        summary += "; " + std::to_string(totals.notes) + (totals.notes == 1 ? " note" : " notes");
    }
    if (!sets.empty()) {
        summary += "; " + std::to_string(sets.size()) + (sets.size() == 1 ? " set, " : " sets, ") +
                   std::to_string(totals.set_problems) +
                   (totals.set_problems == 1 ? " set problem" : " set problems");
    }
    output.report(summary);
}

Status verify(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.empty()) {
        return Status::failure(exit_usage,
                               "no archive or directory given (see kovatool verify --help)");
    }
    // The files are independent and the report keeps their order, so by default every
    // processor takes a share.
    unsigned jobs = 1;
    Status status = parse_jobs(parsed, jobs);
    if (!status.ok()) {
        return status;
    }
    std::vector<FileCheck> checks;
    std::vector<std::pair<SetCheck, std::vector<std::size_t>>> sets;
    status = collect(parsed.operands, checks, sets);
    if (!status.ok()) {
        return status;
    }
    const bool strict = parsed.has("strict");
    check_files(checks, jobs, strict, output);
    if (interrupted()) {
        return interruption_status();
    }
    for (auto& [set, members] : sets) {
        std::vector<MemberFile*> files;
        for (std::size_t index : members) {
            files.push_back(&checks[index].member);
        }
        set.problems = check_set(set.name, files);
    }

    Totals totals;
    int code = exit_good;
    for (const FileCheck& check : checks) {
        totals.good += check.error.ok() && check.member.problems.empty();
        totals.unreadable += !check.error.ok();
        totals.notes += check.notes.size();
        code = std::max(code, check.error.code);
    }
    for (const auto& [set, members] : sets) {
        totals.set_problems += set.problems.size();
    }
    if (code == exit_good && !totals.all_good(checks.size())) {
        code = exit_damaged;
    }
    if (parsed.has("json") || output.quiet) {
        for (const FileCheck& check : checks) {
            report_failure(output, check.error);
        }
    }
    if (parsed.has("json") && !output.quiet) {
        write_json(output.out, checks, sets, totals, strict);
    } else if (!output.quiet) {
        write_text(output, checks, sets, totals);
    }
    // Every problem is in the report already.
    return Status::failure(code, "");
}

}  // namespace

int verify_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool verify", help, output, verify);
}

}  // namespace kova::tool
