#include "frame/options.h"

#include "frame/finish.h"
#include "platform/ascii_case.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"

namespace kova {
namespace {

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
                note_ending(frame.ending, {EndingCause::bad_drive_letter, argument, 0, 0});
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
