#pragma once
// What the disk calls tell of the diskette in a drive: whether a transfer wrote the whole image
// on it and nothing was written on it afterwards.
//
// The rule: a transfer begins with the track layout set and, once every track has been written
// and read back, ends with the layout set again; the image's checksum is compared after that
// end. A failure invalidates the diskette by writing sectors one by one (each followed by its
// own flush), or, for a laser-label diskette, by writing its first track again after the end.
// So the diskette holds its image when a transfer that wrote tracks ended, its data reached the
// medium, and nothing was written since. A transfer left open at the next read of the boot
// sector (stopped by a failure or a break) did not write the whole image.

namespace kova::linux_provider {

class TransferWatch {
  public:
    // A diskette was put in the drive: nothing written on it yet.
    void put_in();
    // The boot sector is about to be read: the diskette is identified before every transfer,
    // so a transfer still open has ended without writing the whole image.
    void boot_sector_read();
    // The track layout was set, and the data written so far is on the medium (`on_medium`) or
    // not. True when this begins a transfer, false when it ends one.
    bool layout_set(bool on_medium);
    // Sectors were written: a track, or a sector on its own (then sector_flushed follows).
    void written();
    // A sector written on its own was flushed: the diskette does not hold an image as written.
    void sector_flushed();

    // Anything was written on the diskette since it was put in.
    bool touched() const { return touched_; }
    // The last transfer wrote the whole image, and nothing was written after it.
    bool holds_image() const { return holds_image_; }

  private:
    bool in_transfer_ = false;
    bool wrote_tracks_ = false;  // in the transfer now open
    bool spoiled_ = false;       // a sector written on its own, or a write outside a transfer
    bool touched_ = false;
    bool holds_image_ = false;
};

}  // namespace kova::linux_provider
