#pragma once
// Which installed drive can take an image: the CMOS drive type (0 none, 1 360 Kbyte, 2 1.2 Mbyte,
// 3 720 Kbyte, 4 1.44 Mbyte, other values as read) against the image's media type.

namespace kova {

struct DriveFit {
    bool takes;          // the drive can write the image
    bool needs_warning;  // a low-density image in a high-density drive
};

// Whether a drive of `drive_type` can write an image of `media_type`, and whether the user is
// warned first.
DriveFit drive_fit(unsigned drive_type, unsigned media_type);

// The drive the prompt chooses by itself: 'A', 'B', or 0 when neither can take the image.
char automatic_drive(unsigned type_a, unsigned type_b, unsigned media_type);

}  // namespace kova
