#pragma once
// A diskette drive as the disk services (drive_disk_services.h) see it: a drive type and, while a
// diskette is in it, the medium's geometry and its sectors. The services check every request
// against the geometry and the drive type before they call a drive, so a drive only moves bytes.

#include <cstdint>
#include <optional>
#include <span>

namespace kova {

// CMOS drive type codes. Other values may be reported too; they have no known medium list.
constexpr uint8_t drive_type_none = 0;
constexpr uint8_t drive_type_360k = 1;   // 5.25-inch, double density, 40 cylinders
constexpr uint8_t drive_type_1200k = 2;  // 5.25-inch, high density, 80 cylinders
constexpr uint8_t drive_type_720k = 3;   // 3.5-inch, double density
constexpr uint8_t drive_type_1440k = 4;  // 3.5-inch, high density

// The shape of a diskette; every sector holds 512 bytes. Logical sector numbers run through the
// tracks in the order cylinder, head, sector.
struct MediumGeometry {
    uint16_t cylinders;
    uint16_t heads;
    uint16_t sectors_per_track;

    uint32_t total_sectors() const { return uint32_t{cylinders} * heads * sectors_per_track; }
    bool operator==(const MediumGeometry&) const = default;
};

// The geometry of a diskette image of `bytes` bytes (160K, 180K, 320K, 360K, 720K, 1.2M or
// 1.44M); nullopt for any other size.
std::optional<MediumGeometry> geometry_for_image_size(uint64_t bytes);

// The drive type that takes `medium` natively (360K drives for the 40-cylinder formats); 0 for
// a geometry of none of the seven formats.
uint8_t native_drive_type(const MediumGeometry& medium);

// Whether a drive of `drive_type` can read and write `medium`: a 360K drive the 40-cylinder
// media, a 1.2M drive those and 1.2M media, a 720K drive 720K media, a 1.44M drive 720K and
// 1.44M media; type 0 nothing; any other type every medium.
bool drive_reads_medium(uint8_t drive_type, const MediumGeometry& medium);

// The moments at which the services give a drive the chance to bring its medium up to date.
enum class FlushPoint {
    before_read,         // what is read next must come from the medium, not from a cache
    after_sector_write,  // an absolute sector write must now be on the medium for good
    track_layout_set,    // a transfer starts or ends: everything written must be on the medium
    disk_reset,          // the program asks for everything written to be on the medium now
};

class Drive {
  public:
    virtual ~Drive() = default;

    // The CMOS code of the drive (see above); 0 makes every call to the drive fail.
    virtual uint8_t drive_type() = 0;

    // The geometry of the diskette in the drive; nullopt when the drive is empty (which fails
    // every call that needs a medium).
    virtual std::optional<MediumGeometry> medium() = 0;

    // True when the diskette refuses writes; only asked while a medium is in the drive.
    virtual bool write_protected() = 0;

    // `buffer.size() / 512` whole sectors from logical sector `first` on. The services have
    // checked that they lie on the medium. False on any failure of the drive; the buffer's
    // content is then undefined.
    virtual bool read_sectors(uint32_t first, std::span<uint8_t> buffer) = 0;

    // The sectors in `data` from logical sector `first` on; false on any failure of the drive,
    // after which the sectors concerned may hold anything.
    virtual bool write_sectors(uint32_t first, std::span<const uint8_t> data) = 0;

    // Called at each `point`, with or without a medium in the drive; false fails the call that
    // asked for it. Drives in memory have nothing to do.
    virtual bool flush(FlushPoint point) {
        (void)point;
        return true;
    }

    // Called before every read of logical sector 0 on its own (the identification of the
    // diskette), before the medium is looked at: the moment a user has changed the diskette.
    virtual void before_boot_sector_read() {}

    // For a drive that holds several diskettes: puts in another one in place of the one that
    // was refused (disk.h, change_diskette). False for a drive of one diskette.
    virtual bool change_diskette() { return false; }
};

}  // namespace kova
