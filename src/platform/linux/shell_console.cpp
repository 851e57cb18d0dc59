#include "platform/linux/shell_console.h"

#include <unistd.h>

#include <string>

#include "platform/linux/final_text.h"
#include "platform/linux/whole_io.h"

namespace kova::linux_provider {

void ShellConsole::leave() {
    terminal_.leave();
    std::string text = text_to_cursor(video_, utf8_);
    write_whole(STDOUT_FILENO, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace kova::linux_provider
