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
    // Why the last write to the diskette, or the flush after it, failed, in the system's words
    // ("No space left on device"); empty when none failed or the cause is not known.
    virtual std::string write_error() const { return ""; }
    // Whether the drive, holding no diskette, is known to be empty, rather than holding something
    // that cannot be used as a diskette.
    virtual bool holds_no_medium() const { return true; }
    // Closes what the drive holds open while the program waits for the user, so that the user
    // can take the medium out; the next use opens it again. Drives of files have nothing to do.
    virtual void let_go() {}
};

}  // namespace kova::linux_provider
