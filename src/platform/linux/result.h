#pragma once
// What the Linux provider's set-up steps give back (the command line, the drives and printer,
// the terminal): what was set up, or the one line that says what cannot be used and why.

#include <string>

namespace kova::linux_provider {

template <typename T>
struct Result {
    T value{};          // what was set up; meaningful only when ok()
    std::string error;  // empty when it worked: otherwise what cannot be used and why, one line

    bool ok() const { return error.empty(); }
};

// A step that hands nothing back.
template <>
struct Result<void> {
    std::string error;  // empty when it worked

    bool ok() const { return error.empty(); }
};

}  // namespace kova::linux_provider
