#pragma once
// Text from outside (a name from the command line or a directory) echoed in kova's messages.

#include <string>

namespace kova::linux_provider {

// `text` with its control characters shown as \xNN, so that they cannot act on the terminal.
std::string echoed(const std::string& text);

}  // namespace kova::linux_provider
