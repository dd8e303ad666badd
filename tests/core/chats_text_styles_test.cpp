#include "core/ui/chats_text_styles.h"

#include <gtest/gtest.h>

namespace lumra::core {
namespace {

const ChatsTextStylesTheme kTheme{QColor("#FAFAFA"), QColor("#A1A1A1"), QColor("#3B82F6"),
                                  QFont(QStringLiteral("Inter"))};

TEST(ChatsTextStyles, RowAndMessageDrawAuthorAndTextInSwappedColours) {
  const ChatsTextStyles styles(kTheme);
  const auto& tile = styles.dialogTile();
  const auto& message = styles.message();

  QColor title = kTheme.primary;
  title.setAlphaF(0.95f);
  EXPECT_EQ(tile.title.color, title);
  EXPECT_EQ(tile.title.font.pixelSize(), 14);
  EXPECT_EQ(tile.title.font.weight(), QFont::Medium);
  EXPECT_EQ(tile.title.font.family(), "Inter");
  EXPECT_EQ(tile.messageAuthor, (ChatTextStyle{tile.messageAuthor.font, kTheme.primary}));
  EXPECT_EQ(tile.message.color, kTheme.mutedForeground);
  EXPECT_EQ(tile.message.font.pixelSize(), 12);

  EXPECT_EQ(message.messageAuthor.color, kTheme.mutedForeground);
  EXPECT_EQ(message.messageAuthor.font.weight(), QFont::Medium);
  EXPECT_EQ(message.message.color, kTheme.primary);
  EXPECT_EQ(message.message.font.weight(), QFont::Normal);
  EXPECT_EQ(message.messageLink.color, kTheme.chart1);
  EXPECT_EQ(message.messageLink.font.pixelSize(), 13);
  EXPECT_FALSE(message.messageLink.font.underline());
}

TEST(ChatsTextStyles, GroupsAreBuiltOnceAndSharedByCopies) {
  const ChatsTextStyles styles(kTheme);
  const ChatsTextStyles copy = styles;
  EXPECT_EQ(&styles.dialogTile(), &copy.dialogTile());
  EXPECT_EQ(&styles.message(), &styles.message());
}

}  // namespace
}  // namespace lumra::core
