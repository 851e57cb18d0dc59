#pragma once
// The set overview, the media summary and the DOS shell.

namespace kova {

struct Kova;

int show_set_screen(Kova& kova);
int show_media_summary(Kova& kova);
void run_dos_shell(Kova& kova);

}  // namespace kova
