#include "run/frame_state.h"

#include "run/kova.h"

namespace kova {

volatile std::sig_atomic_t abort_requested = 0;

void note_ending(Kova& kova, EndingNote note) {
    kova.frame.ending = std::move(note);
}

}  // namespace kova
