/*
 * Checks the row of reaction badges under a message and the avatars inside them. A row is built
 * from plain records, and callbacks tell it the emoji and the reactor's id of each, so the tests
 * can read back how the records were grouped. Photos come from a loopback server for the user and
 * from image files named in the fake directory for other people. The shared `theme` notifier
 * lights the row, and `pressed` collects the emojis that were pressed.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "conversation/messages/reactions/reaction_avatar.h"
#include "conversation/messages/reactions/reactions_row.h"
#include "core/ui/app_avatar_widget.h"
#include "core/ui/painting.h"
#include "core/ui/stacked_row.h"
#include "core/ui/theme.h"
#include "row_services_fixture.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::conversation {
namespace {

using testing::waitUntil;

// One reactor's record: the emoji and the reactor's id in the people directory, if known.
struct Record {
  QString emoji;
  // Empty when the reactor is not in the directory. Such a record adds no avatar and does not
  // count towards a badge.
  std::optional<qint64> participantId;
};
using Row = ReactionsRow<Record, QString>;

std::string png(QColor color) {
  QImage image(8, 8, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it is filled before it is encoded.
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class ReactionsTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  // The row's press callback writes to this fixture and its context uses `theme`, so a row must
  // not outlive the test that built it.
  std::unique_ptr<Row> row(std::vector<Record> records) {
    return std::make_unique<Row>(
        services, MessageRowContext{nullptr, theme},
        Row::Config{
            .reactionItems = std::move(records),
            .reactionOf = [](const Record& r) { return r.emoji; },
            .participantIdOf = [](const Record& r) { return r.participantId; },
            .emojiBuilder = [](const QString& emoji, int) { return new QLabel(emoji); },
            .onReactionPressed = [this](const QString& emoji) { pressed << emoji; },
        });
  }
  // What each badge shows: its emoji, then "avatars:N" or its number.
  static QStringList shown(const Row& row) {
    QStringList badges;
    for (const auto* badge : row.badges()) {
      const auto* emoji = badge->findChild<QLabel*>();
      // The cast gives null when the badge shows avatars instead of a number, and the avatars are
      // counted then.
      const auto* count = qobject_cast<const QLabel*>(badge->countLabel());
      badges << emoji->text() + " " +
                    (count ? count->text() : QString("avatars:%1").arg(badge->avatars().size()));
    }
    return badges;
  }

  // The directory's person `id` gets a photo of one colour.
  void givePhoto(qint64 id, const QString& name, QColor colour) {
    QImage photo(8, 8, QImage::Format_ARGB32);
    photo.fill(colour);
    const QString path = images.file(name + ".png");
    // A failed assertion returns from this helper only, leaving the directory unchanged, and it
    // can be used here because the helper returns void.
    ASSERT_TRUE(photo.save(path));
    core::ParticipantEntity person;
    person.id = id;
    person.displayName = name;
    person.photoLocalUrl = path;
    // Replaces the record under this id, which is how avatars already built learn of the photo.
    fixture.participants.notifier.addById(id, person);
  }

  core::ValueNotifier<CurrentMessageTheme> theme;
  QStringList pressed;
};

TEST_F(ReactionsTest, RecordsGroupByValueInFirstPlaceAndManyReactorsShowTheirNumber) {
  // Up to three reactors show as avatars and a fourth turns them into a number. Unknown reactors
  // are left out before the order is set: with an unknown 😂, then 👍, then a known 😂, the 👍 badge
  // comes first.
  const struct {
    const char* name;
    std::vector<Record> records;
    QStringList badges;
  } cases[] = {
      {"three reactors", {{"👍", 1}, {"👍", 2}, {"👍", 3}}, {"👍 avatars:3"}},
      {"four reactors", {{"👍", 1}, {"👍", 2}, {"👍", 3}, {"👍", 0}}, {"👍 4"}},
      {"split value", {{"👍", 1}, {"❤", 2}, {"👍", 3}}, {"👍 avatars:2", "❤ avatars:1"}},
      {"unknown reactors only",
       {{"😂", std::nullopt}, {"👍", 1}, {"😂", std::nullopt}},
       {"👍 avatars:1"}},
      {"first reactor unknown",
       {{"😂", std::nullopt}, {"👍", 1}, {"😂", 2}},
       {"👍 avatars:1", "😂 avatars:1"}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(*row(c.records)), c.badges) << c.name;
  }
}

TEST_F(ReactionsTest, ABadgePressesItsOwnValueAndKeepsItsReactorsInOrder) {
  auto reactions = row({{"👍", 5}, {"❤", 0}, {"👍", 7}});
  ASSERT_EQ(reactions->badges().size(), 2u);
  auto* second = reactions->badges()[1];
  // The badge gets its preferred size so that the click at (2, 2) falls inside it.
  second->resize(second->sizeHint());
  QTest::mouseClick(second, Qt::LeftButton, {}, {2, 2});
  reactions->badges()[0]->press();
  EXPECT_EQ(pressed, (QStringList{"❤", "👍"}));
}

TEST_F(ReactionsTest, TheUsersAvatarShowsTheProfilePhotoAndAPersonsFollowsTheDirectory) {
  testing::LoopbackServer server;
  server.serve("/me.png", png(Qt::red));
  server.start();
  ReactionAvatar mine(services, ReactionAvatar::kUserId, false);
  EXPECT_FALSE(mine.avatar().picture().hasImage());
  user.setData(core::UserEntity{
      .id = "u", .displayName = "Ada", .photoRemoteUrl = server.url("/me.png").toString()});
  // The photo is fetched over the network from the loopback server, so it arrives some time after
  // the user data.
  waitUntil([&] { return mine.avatar().picture().hasImage(); });
  EXPECT_EQ(server.requestedPaths(), std::vector<std::string>{"/me.png"});

  fixture.addPerson(9, "Bo");
  ReactionAvatar person(services, 9, false);
  ReactionAvatar unknown(services, std::nullopt, false);
  EXPECT_FALSE(person.avatar().picture().hasImageSource());
  givePhoto(9, "Bo", Qt::blue);
  // A photo from the directory is a local file and has to be there at once, without waiting.
  EXPECT_TRUE(person.avatar().picture().hasImage());
  EXPECT_FALSE(unknown.avatar().picture().hasImageSource());
}

TEST_F(ReactionsTest, ABadgeDrawsAReactorsPhotoThatArrivesAfterItWasPainted) {
  fixture.addPerson(9, "Bo");
  auto reactions = row({{"👍", 9}});
  auto* stack = reactions->badges().front()->findChild<core::ui::StackedRow*>();
  ASSERT_TRUE(stack);
  const QPoint centre = core::ui::StackedRow::circleRect(0, 1).center();
  // Grabbing paints the stack once without the photo. This makes the second grab prove that the
  // new photo replaces something already drawn.
  EXPECT_NE(stack->grab().toImage().pixelColor(centre), QColor(Qt::blue));
  givePhoto(9, "Bo", Qt::blue);
  EXPECT_EQ(stack->grab().toImage().pixelColor(centre), QColor(Qt::blue));
}

TEST_F(ReactionsTest, ALitRowTurnsBadgesToThePageAtHalfAndAvatarsToMuted) {
  const auto& colors = core::ui::appTheme().colors;
  const QColor halfPage = core::ui::withOpacity(colors.background, 0.5);
  // Two 👍 reactors give avatars to check, while the four for ❤ make a badge with a number.
  auto reactions = row({{"👍", 1}, {"👍", 2}, {"❤", 3}, {"❤", 4}, {"❤", 5}, {"❤", 6}});
  const auto check = [&](const QColor& badge, const QColor& avatar) {
    for (const auto* b : reactions->badges()) {
      EXPECT_EQ(b->backgroundColor(), badge);
      for (const auto* a : b->avatars()) EXPECT_EQ(a->backgroundColor(), avatar);
    }
  };
  // The half-strength page colour changes places: it is on the avatars while the row is unlit and
  // on the badges while it is lit, when the avatars turn muted.
  check(colors.secondary, halfPage);
  theme.set({true});
  check(halfPage, colors.muted);
  theme.set({false});
  check(colors.secondary, halfPage);
}

}  // namespace
}  // namespace lumra::conversation
