#include "run/frame_state.h"

namespace kova {

volatile std::sig_atomic_t abort_requested = 0;

}  // namespace kova
