#pragma once
// A drive of the Linux provider (an image file, a stack, a block device), which can also say in
// the user's words what holds its diskette and why it holds none.

#include <string>

#include "platform/drive.h"

namespace kova::linux_provider {

class LinuxDrive : public Drive {
  public:
    // The file or device that holds the diskette in the drive now (for a stack the image in
    // it, or the directory when none is left).
    virtual std::string diskette_path() const = 0;
    // Why the drive holds no diskette ("there is no file disk.img"); empty while it holds one.
    virtual std::string why_empty() const = 0;
};

}  // namespace kova::linux_provider
