#include "ui/drive_rules.h"

namespace kova {
namespace {

bool is_three_and_a_half(unsigned media_type) {
    return media_type == 3 || media_type == 4;
}

}  // namespace

DriveFit drive_fit(unsigned drive_type, unsigned media_type) {
    // 5.25-inch drives (1, 2) write their own density and below; 3.5-inch drives (3 and up)
    // write both 3.5-inch formats. No drive takes the single-sided or 8-sector formats (5 to 7)
    // or a type past the table, and a missing drive (0) takes nothing.
    bool takes = drive_type <= 2 ? drive_type != 0 && drive_type >= media_type
                                 : is_three_and_a_half(media_type);
    return {takes, takes && drive_type != media_type};
}

char automatic_drive(unsigned type_a, unsigned type_b, unsigned media_type) {
    auto chosen = [media_type](unsigned t) {
        return is_three_and_a_half(media_type) ? t >= 3 : (t == 1 || t == 2) && t >= media_type;
    };
    if (chosen(type_a)) {
        return 'A';
    }
    if (chosen(type_b)) {
        return 'B';
    }
    return 0;
}

}  // namespace kova
