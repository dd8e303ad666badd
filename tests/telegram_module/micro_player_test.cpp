/*
 * Plays a short muted clip in a scroll area and checks that taps start it but do not pause it, and
 * that scrolling most of it out of view pauses it until told otherwise. A second test gives video
 * thumbnails of several shapes and checks their size and the picture they load. Both work on files
 * written into the fixture's folder, and wait on real playback and loading by running the event
 * loop.
 */
#include "telegram/module/message/content/micro_player.h"

#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "content_fixture.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/video_surface.h"
#include "support/media_clips.h"
#include "telegram/module/message/content/tg_video_thumbnail.h"

namespace lumra::telegram {
namespace {

using testing::waitUntil;

class MicroPlayerTest : public testing::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    clip = dir.filePath("clip.avi");
    // Long enough not to end while the test scrolls.
    testing::writeAviClip(clip, {32, 24}, 300, 10);
  }
  QString clip;
};

TEST_F(MicroPlayerTest, PlaysMutedOnATapNeverPausesOnOneAndPausesForGoodWhenScrolledAway) {
  QScrollArea area;
  area.resize(300, 300);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* player = new MicroPlayer(clip);
  player->setFixedSize(200, 200);
  column->addWidget(player);
  // Makes the content far taller than the 300 pixel viewport, so the scroll bar can move the
  // player out of view.
  column->addSpacing(1000);
  area.setWidget(content);
  area.show();
  EXPECT_EQ(player->surface().player().audioOutput(), nullptr) << "muted, without an audio output";
  EXPECT_EQ(player->surface().player().loops(), 1);

  QTest::mousePress(player, Qt::LeftButton, {}, QPoint(100, 100));
  waitUntil([&] { return player->isPlaying(); });
  QTest::mousePress(player, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(player->isPlaying());

  // 40 % still shows: it plays on; then 20 %: it pauses.
  QScrollBar* bar = area.verticalScrollBar();
  // The player is 200 pixels high, so hiding its top 120 leaves 80 of 200, a fraction of 0.4.
  bar->setValue(player->y() + 120);
  EXPECT_NEAR(player->visibleFraction(), 0.4, 0.02);
  EXPECT_TRUE(player->isPlaying());
  // Now 160 pixels are hidden and 40 of 200 show, 0.2, which is under the minimum.
  bar->setValue(player->y() + 160);
  EXPECT_LT(player->visibleFraction(), MicroPlayer::kMinVisibleFraction);
  waitUntil([&] { return !player->isPlaying(); });
  bar->setValue(0);
  EXPECT_DOUBLE_EQ(player->visibleFraction(), 1.0);
  // Gives a wrongly resumed playback time to start before the check that it has not.
  testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(MicroPlayerTest, VideoThumbnailsKeepTheirShapeAndShowTheirPicture) {
  struct Case {
    int width, height;
    QSize max;
  };
  // A thumbnail with both sides known keeps them as its size. With a width of 0 the height stands
  // in for it, so 0 by 50 becomes a 50 by 50 square.
  const Case cases[] = {{90, 160, {90, 160}}, {320, 180, {320, 180}}, {0, 50, {50, 50}}};
  std::int64_t id = 30;
  for (const auto& c : cases) {
    ++id;
    // One pixel is added to each side so that the case of width 0 still writes a real picture, 1
    // by 51.
    files.paths[id] = writePicture(QStringLiteral("thumb%1.jpg").arg(id), {c.width + 1, c.height + 1}, "JPEG");
    const nlohmann::json thumbnail{{"@type", "thumbnail"},
                                   {"width", c.width},
                                   {"height", c.height},
                                   {"file", file(id)}};
    TgVideoThumbnail view(thumbnail, services);
    EXPECT_EQ(view.box().sizeHint(), c.max);
    // Offered 1000 pixels of width, the box still asks only for its own height: it does not grow
    // beyond its size.
    EXPECT_EQ(view.box().heightForWidth(1000), c.max.height());
    waitUntil([&] { return view.box().content() != nullptr; });
    EXPECT_NE(qobject_cast<conversation::FileImageAttachment*>(view.box().content()), nullptr);
    EXPECT_EQ(view.path(), files.paths[id]);
  }
}

}  // namespace
}  // namespace lumra::telegram
