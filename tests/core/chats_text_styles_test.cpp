/*
 * Pins down the text styles that ChatsTextStyles derives from a theme, for a dialog row and for a
 * message. The expected values come from the theme's own colours and fonts or are written as
 * literals, so a deliberate change of style has to be made here as well.
 */
#include "core/ui/chats_text_styles.h"

#include <gtest/gtest.h>

namespace lumra::core::ui {
namespace {

TEST(ChatsTextStyles, RowAndMessageDrawAuthorAndTextInSwappedColours) {
  const Theme& theme = appTheme();
  const ChatsTextStyles styles(theme);
  const auto& tile = styles.dialogTile();
  const auto& message = styles.message();

  // The row's title is the primary colour at 95% opacity. QColor compares alpha too, so the plain
  // primary would not match.
  QColor title = theme.colors.primary;
  title.setAlphaF(0.95f);
  EXPECT_EQ(tile.title.color, title);
  EXPECT_EQ(tile.title.font.pixelSize(), 14);
  EXPECT_EQ(tile.title.font.weight(), QFont::Medium);
  EXPECT_EQ(tile.title.font.families(), theme.typography.sans);
  EXPECT_EQ(tile.messageAuthor.color, theme.colors.primary);
  EXPECT_EQ(tile.messageAuthor.font.weight(), QFont::Normal);
  EXPECT_EQ(tile.message.color, theme.colors.mutedForeground);
  EXPECT_EQ(tile.message.font.pixelSize(), 12);

  EXPECT_EQ(message.messageAuthor.color, theme.colors.mutedForeground);
  EXPECT_EQ(message.messageAuthor.font.weight(), QFont::Medium);
  EXPECT_EQ(message.message.color, theme.colors.primary);
  EXPECT_EQ(message.message.font.pixelSize(), 13);
  EXPECT_EQ(message.messageLink.color, theme.colors.chart1);
  EXPECT_TRUE(message.messageLink.color.isValid());
  EXPECT_EQ(message.messageLink.font.pixelSize(), 13);
  EXPECT_FALSE(message.messageLink.font.underline());
}

TEST(ChatsTextStyles, GroupsAreBuiltOnceAndSharedByCopies) {
  const ChatsTextStyles styles(appTheme());
  const ChatsTextStyles copy = styles;
  // Addresses are compared rather than values: equal groups built separately for the copy would
  // fail.
  EXPECT_EQ(&styles.dialogTile(), &copy.dialogTile());
  EXPECT_EQ(&styles.message(), &copy.message());
}

}  // namespace
}  // namespace lumra::core::ui
