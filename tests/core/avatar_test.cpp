/*
 * Checks which content an avatar shows, how its picture is painted, and the shape cut out around
 * the edit badge. Initials are tested as plain text, the choice of content through widgets built
 * from different images, names and group flags. Painting is judged by single pixels of a grabbed
 * widget, so a running Qt GUI application is needed.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "core/ui/app_avatar_widget.h"
#include "core/ui/avatar_initials.h"
#include "core/ui/edit_avatar_widget.h"
#include "support/test_support.h"

namespace lumra::core::ui {
namespace {

// Two or more words give the first letters of the first two, so "john ronald smith" becomes JR,
// while a single word gives its first two letters. Letters count as whole code points: the last
// but one case uses characters stored as surrogate pairs, which must not be split.
TEST(AvatarInitials, FollowTheNameRules) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"", ""},
      {"  ", ""},                // blanks only: default icon
      {"123 !?", ""},            // no letters at all
      {"😀", ""},                 // an emoji goes whole
      {"😀 Mary-Ann Lee", "ML"},  // emoji and dash removed: MaryAnn, Lee
      {"mary-ann", "MA"},        // a hyphenated single name
      {"x", "X"},
      {"a", "A"},
      {"anna", "AN"},
      {"john ronald smith", "JR"},
      {"élodie", "ÉL"},  // accents kept and upper-cased
      {"ödön ürge", "ÖÜ"},
      {"  anna   lee  ", "AL"},  // runs of spaces are one separator
      {"anna\tlee", "AL"},       // any white space separates
      {"зоя", "ЗО"},
      {"李小龙", "李小"},
      {QString::fromUcs4(U"\U0001D49C\U0001D49Ex"), QString::fromUcs4(U"\U0001D49C\U0001D49E")},
      {"O'Neil Jr.", "OJ"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(avatarInitials(name), expected) << name.toStdString();
}

// A given path decides first, for groups too, and a file that cannot be loaded ends in the plain
// circle instead of falling back to initials.
TEST(AppAvatarWidget, PicksImageElseInitialsElseIconAndGroupsAlwaysTheGroupIcon) {
  testing::TempDir dir;
  const QString png = dir.file("face.png");
  QImage face(8, 8, QImage::Format_ARGB32);
  face.fill(Qt::red);
  ASSERT_TRUE(face.save(png));

  struct Case {
    std::optional<QString> image;
    QString name;
    bool isGroup;
    AvatarContent expected;
  };
  const std::vector<Case> cases = {
      {png, "Anna", false, AvatarContent::image},
      {png, "Team", true, AvatarContent::image},
      {dir.file("missing.png"), "Anna", false, AvatarContent::plain},  // failed load: circle
      {std::nullopt, "Anna", false, AvatarContent::initials},
      {std::nullopt, " ", false, AvatarContent::personalIcon},
      {std::nullopt, "Team Rocket", true, AvatarContent::groupIcon},
  };
  for (const Case& c : cases) {
    AppAvatarWidget avatar(c.image, c.name, 40, c.isGroup);
    EXPECT_EQ(avatar.content(), c.expected) << c.name.toStdString();
    EXPECT_EQ(avatar.size(), QSize(40, 40));
  }
}

// To cover 40 x 40, the 40 x 10 picture has to grow by 4 to 160 x 40. Merely fitted inside, it
// would fill rows 15 to 24 and miss both sample points. The corner is about 28 pixels from the
// centre, beyond the radius of 20.
TEST(AppAvatarWidget, ImageCoversTheCircleAndCornersStayClear) {
  testing::TempDir dir;
  const QString png = dir.file("wide.png");
  QImage wide(40, 10, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  ASSERT_TRUE(wide.save(png));
  AppAvatarWidget avatar(png, "Anna", 40);
  const QImage shot = avatar.grab().toImage();
  EXPECT_EQ(shot.pixelColor(20, 2).red(), 255);  // cover fit fills top to bottom
  EXPECT_EQ(shot.pixelColor(20, 37).red(), 255);
  EXPECT_NE(shot.pixelColor(0, 0).red(), 255);  // outside the circle
}

// Two colours in turn show that the second picture replaces the first instead of the earlier one
// being drawn again.
TEST(AppAvatarWidget, DrawsAnImageSetLaterOverTheKeptPicture) {
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  CommonAvatarWidget avatar(std::nullopt, 40, {});
  avatar.setImage(red);
  EXPECT_EQ(avatar.grab().toImage().pixelColor(20, 20), QColor(Qt::red));
  QImage blue = red;
  blue.fill(Qt::blue);
  avatar.setImage(blue);
  EXPECT_EQ(avatar.grab().toImage().pixelColor(20, 20), QColor(Qt::blue));
}

TEST(EditIconBorderClip, CutsARingAroundTheBadge) {
  const QPainterPath clip = editIconBorderClip(QSizeF(64, 64));
  EXPECT_TRUE(clip.contains(QPointF(5, 5)));
  EXPECT_FALSE(clip.contains(QPointF(54, 54)));    // the badge's centre
  EXPECT_FALSE(clip.contains(QPointF(54, 43.5)));  // 10.5 above the centre: inside the ring
  EXPECT_TRUE(clip.contains(QPointF(54, 41.5)));   // 12.5 above: outside the cut
}

}  // namespace
}  // namespace lumra::core::ui
