#pragma once
// Rectangles of the text screen, and the ones that more than one screen draws in.

namespace kova {

// A rectangle of cells: 0-based, row first, both corners included.
struct Rect {
    int top;
    int left;
    int bottom;
    int right;

    // Every cell inside its frame.
    constexpr Rect inside() const { return {top + 1, left + 1, bottom - 1, right - 1}; }
};

// The 80 x 25 screen as frames and the DOS shell take it, whatever the mode reports.
constexpr Rect full_screen{0, 0, 24, 79};
// The drive box of the diskette prompt, into which the transfer then writes its progress.
constexpr Rect drive_box{16, 20, 21, 60};
// The box of the media summary, and of the offer of the label diskette.
constexpr Rect summary_box{9, 8, 22, 69};

}  // namespace kova
