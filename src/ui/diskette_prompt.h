#pragma once
// The diskette prompt with the drive choice, the label-diskette prompt and its offer.

#include <cstdint>

namespace kova {

struct Kova;

// What the diskette prompt answers.
constexpr int prompt_go = 0;         // the diskette is in the drive: identify it and write it
constexpr int prompt_cancelled = 1;  // Esc, Ctrl-C, no drive that takes it, the warning refused
constexpr int prompt_page = 2;       // another diskette (PgUp, PgDn): `number` is one less than it

// The prompt for diskette `number` with the drive choice: prompt_go, prompt_cancelled or
// prompt_page.
int prompt_for_diskette(Kova& kova, uint16_t& number);
// The prompt for the laser-label diskette of the diskette in hand, in the drive of its data
// diskette: 0 on Enter, 1 cancelled.
int prompt_for_label_disk(Kova& kova);
// Offers the label image behind the data image (unless only label images are wanted), then reads
// its header, prompts for its diskette, identifies and writes it: 0 when the offer was declined
// or the label image was written; 1 failed or cancelled, with retry_disk on when a drive error
// was answered with Enter.
int offer_label_disk(Kova& kova);

}  // namespace kova
