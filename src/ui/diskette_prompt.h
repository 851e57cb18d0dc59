#pragma once
// The diskette prompt with the drive choice, the label-diskette prompt and its offer.

#include <cstdint>

namespace kova {

struct Kova;

// 0 go on with diskette `number`; 1 cancelled; 2 move (number set to one less than the next).
int prompt_for_diskette(Kova& kova, uint16_t& number);
int prompt_for_label_disk(Kova& kova);
int offer_label_disk(Kova& kova);

}  // namespace kova
