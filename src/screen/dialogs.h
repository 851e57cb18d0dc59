#pragma once
// Message blocks on the screen and the dialogs that ask for Enter or Esc.

#include <cstdint>

#include "screen/messages.h"

namespace kova {

struct Screen;

// What the dialogs give back: the character of the key that closed them.
constexpr int dialog_enter = 13;
constexpr int dialog_esc = 27;

// Writes every line of `block` at its place with `attribute`, up to the line that ends it.
void show_block(Screen& screen, MessageBlock block, uint8_t attribute);
// 13 (Enter) or 27 (Esc); every other key beeps.
int wait_enter_or_esc(Screen& screen);
// The boxed alert over rows 10 to 22, columns 8 to 69, restored afterwards: 13 or 27.
int message_dialog(Screen& screen, MessageBlock block);
// The alert that only Esc closes; nothing under it is kept.
void esc_only_dialog(Screen& screen, MessageBlock block);

}  // namespace kova
