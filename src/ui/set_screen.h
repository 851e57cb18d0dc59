#pragma once
// The set overview, the media summary and the DOS shell.

namespace kova {

struct Kova;

// The set overview: the set's name, description and size, and the choice of all or selected
// diskettes (transfer_all), followed for all diskettes by the media summary. 0 when the user
// chose with Enter and, for all diskettes, left the summary with Enter; 1 when the user cancelled
// one of them (Esc, Ctrl-C or a break).
int show_set_screen(Kova& kova);
// For all diskettes, counts the diskettes each media type needs into needed_counts, lists them
// and waits, offering the DOS shell on F9: 0 on Enter, or at once for selected diskettes or a set
// of none; 1 when the user cancelled.
int show_media_summary(Kova& kova);
// Runs the command interpreter on a cleared screen and gives the screen back as it was.
void run_dos_shell(Kova& kova);

}  // namespace kova
