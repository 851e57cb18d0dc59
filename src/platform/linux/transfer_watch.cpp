#include "platform/linux/transfer_watch.h"

namespace kova::linux_provider {

void TransferWatch::put_in() {
    *this = TransferWatch();
}

void TransferWatch::boot_sector_read() {
    in_transfer_ = false;
}

bool TransferWatch::layout_set(bool on_medium) {
    if (!in_transfer_) {
        in_transfer_ = true;
        wrote_tracks_ = false;
        holds_image_ = false;
        return true;
    }
    in_transfer_ = false;
    spoiled_ = spoiled_ || !on_medium;
    holds_image_ = wrote_tracks_ && !spoiled_;
    return false;
}

void TransferWatch::written() {
    touched_ = true;
    if (in_transfer_) {
        wrote_tracks_ = true;
    } else {
        spoiled_ = true;
    }
    holds_image_ = false;
}

void TransferWatch::sector_flushed() {
    spoiled_ = true;
    holds_image_ = false;
}

}  // namespace kova::linux_provider
