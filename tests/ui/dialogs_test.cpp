#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace kova {
namespace {

using test::screen_cells;
using test::screen_filled;
using test::screen_text;
namespace keys = test::keys;

class DialogsTest : public test::UiTest {};

TEST_F(DialogsTest, MessageDialogAnswersWithTheClosingKey) {
    keyboard().script({keys::esc});
    EXPECT_EQ(message_dialog(kova, msg_checksum_error), 27);
    keyboard().script({keys::enter});
    EXPECT_EQ(message_dialog(kova, msg_checksum_error), 13);
    EXPECT_EQ(bells(), 0);
}

}  // namespace
}  // namespace kova
