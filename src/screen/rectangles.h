#pragma once
// The drive box of the diskette prompt, into which the transfer then writes its progress.

namespace kova {

struct DriveBox {
    int top;
    int left;
    int bottom;
    int right;
};

constexpr DriveBox drive_box{16, 20, 21, 60};
// Everything inside the frame.
constexpr DriveBox drive_box_inside{drive_box.top + 1, drive_box.left + 1, drive_box.bottom - 1,
                                    drive_box.right - 1};

}  // namespace kova
