// Whole runs with laser-label images behind the data images: /L with its offer, /LO without it,
// label checksum errors, breaks and a label header cut short.

#include <gtest/gtest.h>

#include <algorithm>

#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

constexpr MediaType k360 = 1;

class LabelDiskTest : public Scenario {
  protected:
    void SetUp() override {
        set_drives(drive_type_360k, drive_type_none);
        stack_blanks(0, k360);
        shoot_at_prompts();
        member_.with_label_image = true;
        member_.label_image_text = "LASER\nLABELS";
    }

    std::vector<uint8_t> data(uint8_t number = 1) {
        return data_image(members_[number - 1], number);
    }
    std::vector<uint8_t> label(uint8_t number = 1) {
        return label_image(members_[number - 1], number);
    }

    // Whether the last track written (the zeros over the label diskette's first track) was put
    // on the medium at once, by the disk reset that followed it.
    bool last_track_write_synced() const {
        const std::vector<DiskCall>& calls = test_.disk.calls;
        auto last_write = std::find_if(calls.rbegin(), calls.rend(), [](const DiskCall& call) {
            return call.kind == DiskCallKind::ioctl && call.minor == 0x41;
        });
        if (last_write == calls.rend() || last_write == calls.rbegin()) {
            return false;
        }
        const DiskCall& next = *std::prev(last_write);
        return next.kind == DiskCallKind::disk_reset && next.succeeded && next.synced;
    }

    Member member_;
};

TEST_F(LabelDiskTest, OfferThenLabelPromptThenTheLabelDisketteWrittenAndVerified) {
    add_set({member_});
    ScreenShot offer, prompt;
    keys({enter, enter, enter});  // overview, summary, data prompt
    key_with_shot(enter, offer);
    key_with_shot(enter, prompt);
    EXPECT_EQ(run({"/L"}), 0);
    EXPECT_EQ(final_message(), complete);

    expect_frame(offer, 9, 8, 22, 69, attr_reverse);
    expect_text(offer, 11, 13, "This KOVA archive file contains a diskette image of", attr_normal);
    expect_text(offer, 12, 13, "the LASER PRINTER LABEL files.  Press ENTER if you", attr_normal);
    expect_text(offer, 13, 13, "wish to download this diskette or press ESC to", attr_normal);
    expect_text(offer, 14, 13, "ignore this diskette.", attr_normal);
    expect_text(offer, 21, 13, "Enter  Esc=Cancel", attr_normal);
    EXPECT_TRUE(offer.blank(23, 3, 23, 63));

    // The 5.25-inch layout of the data image, with the label image's own text and number.
    expect_text(prompt, 4, 8,
                "The label on LASER LABEL DISKETTE #1 should appear as follows:", attr_normal);
    expect_text(prompt, 5, 9, "LASER", attr_reverse);
    expect_text(prompt, 6, 9, "LABELS", attr_reverse);
    expect_frame(prompt, 16, 20, 21, 60, attr_reverse);
    expect_text(prompt, 18, 24, "To create LASER disk #1, insert a", attr_normal);
    expect_text(prompt, 19, 24, "360 Kbyte diskette in drive A.", attr_normal);
    expect_text(prompt, 23, 3, "Enter  Esc=Cancel  F5=Print Label" + std::string(28, ' '),
                attr_normal);

    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0] == data());
    EXPECT_TRUE(written[1] == label());
}

TEST_F(LabelDiskTest, EscInTheOfferSkipsItAndRestoresTheScreenUnderIt) {
    add_set({member_, Member{}});
    ScreenShot data_prompt;
    keys({enter, enter});
    key_with_shot(enter, data_prompt);
    keys({esc, enter});  // the offer, diskette 2
    EXPECT_EQ(run({"/L"}), 0);
    ASSERT_EQ(prompt_starts_.size(), 2u);
    // What diskette 2's prompt found: the label panel and heading of diskette 1 as the prompt
    // left them, and its drive box turned into a reverse block by the transfer.
    const ScreenShot& after = prompt_starts_[1];
    for (int row = 9; row <= 22; ++row) {
        for (int column = 8; column <= 69; ++column) {
            const bool in_box = row >= 16 && row <= 21 && column >= 20 && column <= 60;
            if (in_box) {
                EXPECT_EQ(after.character(row, column), ' ') << row << ", " << column;
                EXPECT_EQ(after.attribute(row, column), attr_reverse) << row << ", " << column;
            } else {
                EXPECT_EQ(after.character(row, column), data_prompt.character(row, column))
                    << row << ", " << column;
                EXPECT_EQ(after.attribute(row, column), data_prompt.attribute(row, column))
                    << row << ", " << column;
            }
        }
    }
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0] == data(1));
    EXPECT_TRUE(written[1] == data(2));
}

TEST_F(LabelDiskTest, LabelsOnlyPassesOverTheDataImageAndWritesTheLabelWithoutTheOffer) {
    add_set({member_});
    keys({enter, enter, enter, enter});  // overview, summary, data prompt, label prompt
    EXPECT_EQ(run({"/LO"}), 0);
    EXPECT_EQ(final_message(), complete);
    EXPECT_EQ(disk_.track_writes, 80);  // the label image's only
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0] == label());
}

// Found by the fault-injection runs: with /LO an archive file that ends inside its data image
// is passed over with Enter at each read-error dialog; the file has then ended, so its label
// image is never reached, and the run ended "complete" with exit code 0 without it.
TEST_F(LabelDiskTest, LabelsOnlyWithTheDataImageCutShortEndsIncomplete) {
    add_set({member_});
    std::vector<uint8_t> file = test_.dos.file_bytes(file_name(1));
    // The second header: "KOVA" and version 1.0.
    const auto label_header =
        std::search(file.begin() + 8, file.end(), file.begin(), file.begin() + 8);
    ASSERT_NE(label_header, file.end());
    file.erase(label_header - 2, file.end());  // inside the data image's last record
    test_.dos.add_file(file_name(1), file);
    keys({enter, enter, enter});  // overview, summary, data prompt
    keys({enter, enter});         // the read error inside the record, then at the end of the file
    EXPECT_EQ(run({"/LO"}), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_EQ(disk_.track_writes, 0);
}

TEST_F(LabelDiskTest, NoOfferWhenTheFileEndsBehindTheDataImage) {
    add_set({Member{}});
    keys({enter, enter, enter});
    EXPECT_EQ(run({"/L"}), 0);
    EXPECT_EQ(diskettes(0).size(), 1u);
}

TEST_F(LabelDiskTest, ALabelImageWithAWrongChecksumLosesItsFirstTrackButIsNotInvalidated) {
    member_.bad_label_checksum = true;
    add_set({member_});
    ScreenShot dialog;
    keys({enter, enter, enter, enter, enter});  // to the label prompt
    key_with_shot(enter, dialog);
    // Counted as done, but the run is incomplete: the label diskette lacks its image.
    EXPECT_EQ(run({"/L"}), 1);
    expect_text(dialog, 12, 13, "A checksum error has occurred.  The diskette just", attr_alert);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0] == data());
    std::vector<uint8_t> expected = label();
    std::fill_n(expected.begin(), track_bytes_of(k360), 0);
    EXPECT_TRUE(written[1] == expected);
    EXPECT_TRUE(sectors_written(0).empty());
    EXPECT_EQ(disk_.track_writes, 80 + 80 + 1);
    EXPECT_TRUE(last_track_write_synced());
}

// A break during the label image used to leave the label diskette as far as it was written: its
// first cylinders on a blank diskette, which passed for a good copy. It now loses its first
// track, as after a checksum error.
TEST_F(LabelDiskTest, ABreakDuringTheLabelImageClearsThatDiskettesFirstTrack) {
    add_set({member_});
    disk_.before_track_write = [this](uint16_t cylinder, uint16_t) {
        if (disk_.track_writes > 80 && cylinder == 5) {
            abort_requested = 1;
        }
    };
    keys({enter, enter, enter, enter, enter});
    EXPECT_EQ(run({"/L"}), 1);
    EXPECT_EQ(final_message(), incomplete);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0] == data());
    // Cylinders 0 to 5 of the label image on a blank diskette, then cylinder 0 head 0 zeroed.
    std::vector<uint8_t> expected = blank_diskette_image(k360);
    const std::size_t written_bytes = 12u * track_bytes_of(k360);
    std::vector<uint8_t> image = label();
    std::copy_n(image.begin(), written_bytes, expected.begin());
    std::fill_n(expected.begin(), track_bytes_of(k360), 0);
    EXPECT_TRUE(written[1] == expected);
    EXPECT_TRUE(sectors_written(0).empty());
    EXPECT_TRUE(last_track_write_synced());
}

TEST_F(LabelDiskTest, ALabelFirstTrackThatCannotBePutOnTheMediumInvalidatesTheDiskette) {
    member_.bad_label_checksum = true;
    add_set({member_});
    disk_.before_track_write = [this](uint16_t, uint16_t) {
        if (disk_.track_writes == 80 + 80 + 1) {
            test_.disk.inject({FaultKind::disk_reset, 0, 0, 0, 0, 1});
        }
    };
    ScreenShot access, checksum;
    keys({enter, enter, enter, enter, enter});  // to the label prompt
    key_with_shot(esc, access);
    key_with_shot(esc, checksum);
    EXPECT_EQ(run({"/L"}), 1);
    expect_text(access, 11, 13, "An error occurred while trying to access the target", attr_alert);
    expect_text(checksum, 12, 13, "A checksum error has occurred.  The diskette just", attr_alert);
    // The label diskette lost its first track to the checksum error: nothing in sector 0 says
    // where its FATs are, so the boot track (0 to 8) and the standard area behind it (9 to 11)
    // are cleared.
    EXPECT_EQ(sectors_written(0), (std::vector<uint16_t>{0, 9}));
}

// A diskette done again must be judged afresh: a data image whose archive read failed once
// (its diskette invalidated on the way), then a label image whose drive error was answered
// with Enter. The data diskette was written again and verified, yet its first failure left the
// run incomplete.
TEST_F(LabelDiskTest, ADisketteDoneAgainIsJudgedByItsLastAttempt) {
    add_set({member_});
    test_.dos.fail_read_at(file_name(1), 20000);
    disk_.before_track_write = [this](uint16_t, uint16_t) {
        if (disk_.track_writes == 81) {
            test_.disk.inject({FaultKind::track_write, 0, 0, 0, 0, 1});
        }
    };
    keys({enter, enter, enter});  // overview, summary, data prompt
    keys({enter});                // the archive read error: read again
    keys({enter, enter});         // offer, label prompt
    keys({enter});                // the drive access error: the diskette again
    keys({enter, enter, enter});  // data prompt, offer, label prompt
    EXPECT_EQ(run({"/L"}), 0);
    EXPECT_EQ(final_message(), complete);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_TRUE(written[0] != data());  // invalidated by the failed read
    EXPECT_TRUE(written[2] == data());
    EXPECT_TRUE(written[3] == label());
}

TEST_F(LabelDiskTest, ABreakBeforeTheLabelImageLeavesItsDisketteUntouched) {
    add_set({member_});
    // The break comes as the label transfer sets the track layout, before its first cylinder:
    // the data transfer has set and restored it before.
    int layouts_set = 0;
    disk_.before_ioctl = [&layouts_set](uint8_t minor) {
        if (minor == 0x40 && ++layouts_set == 3) {
            abort_requested = 1;
        }
    };
    keys({enter, enter, enter, enter, enter});
    EXPECT_EQ(run({"/L"}), 1);
    EXPECT_EQ(layouts_set, 3);
    // Only the data diskette was written to: the label diskette took no write at all.
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0] == data());
    EXPECT_EQ(disk_.track_writes, 80);
    EXPECT_TRUE(sectors_written(0).empty());
}

TEST_F(LabelDiskTest, ADriveErrorOnTheLabelImageAnsweredWithEnterRepeatsTheDataDiskette) {
    add_set({member_});
    // Track writes count over the run: the label image's first one is the 81st.
    disk_.before_track_write = [this](uint16_t, uint16_t) {
        if (disk_.track_writes == 81) {
            test_.disk.inject({FaultKind::track_write, 0, 0, 0, 0, 1});
        }
    };
    keys({enter, enter, enter, enter, enter});  // to the label prompt
    keys({enter});                              // the drive access error
    keys({enter, enter, enter});                // data prompt, offer, label prompt again
    EXPECT_EQ(run({"/L"}), 0);
    EXPECT_EQ(prompt_starts_.size(), 2u);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 4u);  // data, the failed label diskette, data again, label
    EXPECT_TRUE(written[0] == data());
    EXPECT_TRUE(written[2] == data());
    EXPECT_TRUE(written[3] == label());
}

// A label header cut short by the end of the file cannot be used: the read-error dialog offers
// to read it again, Esc gives up. The data diskette already written is left as it is.
TEST_F(LabelDiskTest, ALabelHeaderCutShortByTheEndOfTheFileIsReportedAndGivenUp) {
    add_set({Member{}});
    std::vector<uint8_t> file = test_.dos.file_bytes(file_name(1));
    file.insert(file.end(), 100, 'K');
    test_.dos.add_file(file_name(1), file);
    ScreenShot first, second;
    keys({enter, enter, enter, enter});  // overview, summary, data prompt, offer
    key_with_shot(enter, first);
    key_with_shot(esc, second);
    EXPECT_EQ(run({"/L"}), 1);
    EXPECT_EQ(final_message(), incomplete);
    for (const ScreenShot* shot : {&first, &second}) {
        expect_text(*shot, 11, 13, "An error occurred while trying to read from the", attr_alert);
    }
    EXPECT_EQ(prompt_starts_.size(), 1u);  // no label prompt
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0] == data());
    EXPECT_TRUE(sectors_written(0).empty());  // not invalidated
}

}  // namespace
}  // namespace kova::test
