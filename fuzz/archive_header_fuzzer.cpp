// Set discovery and header reading over arbitrary directories of arbitrary files.
//
// Input: flags (bit 0: single-file mode), the number of a DOS read that fails (0: none), eight
// dialog answers (one per bit, 1 Enter), the number of files (0 to 7), then for each file its
// name (a length byte and characters) and its content (a 2-byte length and the bytes); last the
// /F: name.
//
// Every operation must leave no file open unless it says it did, and open_archive may only
// succeed behind a header that carries the signature.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/archive_names.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_run.h"
#include "run/archive_state.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "services/archive_file.h"
#include "services/set_discovery.h"

namespace {

using kova::fuzz::name_alphabet;
using kova::fuzz::require;

void check_open_archive(kova::fuzz::FuzzRun& run, const std::string& name) {
    kova::test::TestDos& dos = run.provider.dos;
    if (kova::open_archive(run.kova, name) == 0) {
        require(run.kova.archive.data_header.has_signature());
        require(run.kova.archive.archive_fd != kova::no_file);
        require(dos.open_files().size() == 1);
        dos.close(run.kova.archive.archive_fd);
        run.kova.archive.archive_fd = kova::no_file;
    }
    require(dos.open_files().empty());
}

void run_discovery(kova::fuzz::FuzzRun& run, bool single_file) {
    kova::Kova& kova = run.kova;
    kova::test::TestDos& dos = run.provider.dos;
    const int found = kova::find_archive_set(kova);
    require(dos.open_files().empty());
    if (found != 0) {
        return;
    }
    // What the set overview and the diskette loop do with the header found.
    (void)kova.archive.data_header.description();
    (void)kova.archive.data_header.label_text();
    if (single_file) {
        check_open_archive(run, kova.frame.archive_path);
        return;
    }
    const unsigned count = kova.archive.data_header.disk_count();
    for (unsigned number = 1; number <= count; ++number) {
        kova::peek_header(kova, number);
        require(dos.open_files().empty());
    }
    for (unsigned number = 1; number <= count; ++number) {
        check_open_archive(run, kova::archive_file_name(kova.archive.set_name, number));
        (void)kova.archive.data_header.label_text();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    auto run = kova::fuzz::make_run();
    kova::test::TestDos& dos = run->provider.dos;

    const bool single_file = (input.byte() & 1) != 0;
    if (const uint8_t failing_read = input.byte(); failing_read != 0) {
        dos.fail_read_call(failing_read);
    }
    run->script_answers(input.byte());
    for (int files = input.byte() % 8; files > 0; --files) {
        std::string name = input.text(12, name_alphabet);
        std::span<const uint8_t> content = input.bytes(input.word());
        if (!name.empty() && name.back() != '/') {
            dos.add_file(name, std::vector<uint8_t>(content.begin(), content.end()));
        }
    }
    if (single_file) {
        run->kova.frame.single_file_mode = kova::flag_on;
        run->kova.frame.archive_path = input.text(14, name_alphabet);
    }

    try {
        run_discovery(*run, single_file);
    } catch (const kova::test::ScriptExhausted&) {
        // More dialogs than answers: the run ends here.
    }
    return 0;
}
