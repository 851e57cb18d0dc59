#include "run/frame_state.h"

#include "run/kova.h"

namespace kova {

volatile std::sig_atomic_t abort_requested = 0;

void note_ending(Kova& kova, EndingNote note) {
    if (kova.frame.ending.cause == EndingCause::not_made_unusable &&
        note.cause != EndingCause::not_made_unusable) {
        return;
    }
    kova.frame.ending = std::move(note);
}

}  // namespace kova
