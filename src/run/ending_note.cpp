#include "run/ending_note.h"

#include <utility>

namespace kova {

void note_ending(EndingNote& ending, EndingNote note) {
    if (ending.cause == EndingCause::not_made_unusable &&
        note.cause != EndingCause::not_made_unusable) {
        return;
    }
    ending = std::move(note);
}

}  // namespace kova
