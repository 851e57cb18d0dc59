#include "frame/break_handling.h"

#include <array>

#include "run/frame_state.h"
#include "run/kova.h"

namespace kova {
namespace {

// Taken over in this order and given back in the same order.
constexpr std::array<uint8_t, 3> taken_vectors = {0x1B, 0x23, 0x24};
constexpr uint8_t critical_error_vector = 0x24;
// AL = 3 tells DOS to fail the call that met the error.
constexpr int fail_the_call = 3;

}  // namespace

void install_break_handlers(Kova& kova) {
    Dos& dos = kova.platform.dos;
    for (std::size_t i = 0; i < taken_vectors.size(); ++i) {
        uint8_t number = taken_vectors[i];
        kova.frame.kept_vectors[i] = dos.get_vector(number);
        dos.set_vector(number,
                       number == critical_error_vector ? critical_error_handler : break_handler);
    }
}

void restore_break_handlers(Kova& kova) {
    for (std::size_t i = 0; i < taken_vectors.size(); ++i) {
        kova.platform.dos.set_vector(taken_vectors[i], kova.frame.kept_vectors[i]);
    }
}

uint8_t get_break_flag(Kova& kova) {
    return kova.platform.dos.get_break_flag();
}

uint8_t set_break_flag(Kova& kova, uint8_t state) {
    return kova.platform.dos.set_break_flag(state);
}

int break_handler() {
    // The one thing done inside the interrupt: the screens and the transfer act on the flag.
    abort_requested = flag_on;
    return 0;
}

int critical_error_handler() {
    return fail_the_call;
}

}  // namespace kova
