#include "platform/linux/shell_console.h"

#include <unistd.h>

#include "platform/linux/final_text.h"
#include "platform/linux/whole_io.h"

namespace kova::linux_provider {

void ShellConsole::leave() {
    terminal_.leave();
    write_whole(STDOUT_FILENO, text_to_cursor(video_, utf8_));
}

}  // namespace kova::linux_provider
