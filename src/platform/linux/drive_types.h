#pragma once
// The drive types that the CMOS reports for drives A: and B: (register 10h): as given on the
// command line, as the floppy driver reports them, or as /dev/nvram holds them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cmos.h"

namespace kova {
class Drive;
}

namespace kova::linux_provider {

// The value of `--type-a=T` or `--type-b=T`: none, 360K, 1.2M, 720K, 1.44M (letters without
// regard to case), or a decimal number 0 to 15. nullopt for anything else.
std::optional<uint8_t> parse_drive_type(std::string_view text);

// How `--type-a` names drive type `type`: 360K, 1.2M, 720K, 1.44M, none, or its number.
std::string drive_type_name(uint8_t type);

// The drive type for a drive name of the floppy driver (FDGETDRVTYP): d360 1, h1200 2, D720 3,
// H1440 4, E2880 5, (null) 0. nullopt for a name not in that list.
std::optional<uint8_t> floppy_drive_type(std::string_view name);

// The type of drive `index` (0 = A:, 1 = B:) in CMOS register 10h as the file `nvram_path`
// holds it (the RTC's own registers are not in that file, so register 10h is at offset 2).
// nullopt when the file cannot be read.
std::optional<uint8_t> nvram_drive_type(int index, const std::string& nvram_path = "/dev/nvram");

// The CMOS of the Linux provider: register 10h from the drives' types (A: in the high four bits,
// B: in the low four bits, 0 for a drive that is not there); every other register reads 00h.
// The drives are not owned and must outlive it.
class LinuxCmos : public Cmos {
  public:
    // Register 10h from the types of drives `a` and `b` (null for a drive that is not there).
    LinuxCmos(Drive* a, Drive* b) : a_(a), b_(b) {}
    uint8_t read_register(uint8_t index) override;

  private:
    Drive* a_;
    Drive* b_;
};

}  // namespace kova::linux_provider
