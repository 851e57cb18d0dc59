#include <cctype>
#include <string_view>

#include "frame/program.h"

namespace kova {
namespace {

char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_ascii(a[i]) != upper_ascii(b[i])) {
            return false;
        }
    }
    return true;
}

bool starts_ignoring_case(std::string_view argument, std::string_view prefix) {
    return argument.size() >= prefix.size() &&
           same_ignoring_case(argument.substr(0, prefix.size()), prefix);
}

void enter_single_file_mode(FrameState& frame) {
    frame.single_file_mode = flag_on;
    frame.labels_too = flag_off;
    frame.labels_only = flag_off;
}

}  // namespace

void parse_options(Kova& kova, const std::vector<std::string>& arguments) {
    FrameState& frame = kova.frame;
    // For each argument the first rule that matches applies.
    for (const std::string& argument : arguments) {
        if (same_ignoring_case(argument, "/L")) {
            if (frame.single_file_mode == flag_off) {
                frame.labels_too = flag_on;
            }
        } else if (same_ignoring_case(argument, "/LO")) {
            if (frame.single_file_mode == flag_off) {
                frame.labels_only = flag_on;
            }
        } else if (starts_ignoring_case(argument, "/D:")) {
            char letter = argument.size() > 3 ? upper_ascii(argument[3]) : '\0';
            frame.target_drive_letter = letter;
            if (letter != 'A' && letter != 'B') {
                note_ending(kova, {EndingCause::bad_drive_letter, argument, 0, 0});
                finish(kova, 1);
            }
            enter_single_file_mode(frame);
        } else if (starts_ignoring_case(argument, "/F:")) {
            frame.archive_path = argument.substr(3);
            enter_single_file_mode(frame);
        }
    }
}

}  // namespace kova
