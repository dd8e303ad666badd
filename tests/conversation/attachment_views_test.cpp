/*
 * Checks the picture, voice and video attachment widgets against media written into a temporary
 * directory, some of it deliberately unreadable. Decoding and loading finish on the event loop, so
 * a test builds a widget, waits with waitUntil for a state, and then reads sizes, glyphs or
 * colours. The voice tests press the button of a VoiceWidget and follow the controller behind it
 * through its statuses, since view and controller must agree. The video tests send hover and click
 * events and compare the shown glyph with the state of the underlying player.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QTest>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/image_preview_attachment.h"
#include "conversation/attachments/play_button.h"
#include "conversation/attachments/video_attachment.h"
#include "conversation/attachments/video_note_attachment.h"
#include "conversation/attachments/video_surface.h"
#include "conversation/attachments/voice_controller.h"
#include "conversation/attachments/voice_noizes_widget.h"
#include "conversation/attachments/voice_time_widget.h"
#include "conversation/attachments/voice_widget.h"
#include "core/ui/button.h"
#include "core/ui/hover_widget.h"
#include "core/ui/overlay.h"
#include "core/ui/progress_indicator.h"
#include "support/media_clips.h"
#include "support/test_support.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// Encodes a single-colour picture in memory. The buffer writes into `bytes` directly, so the
// result is complete once save returns.
QByteArray jpeg(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

// Creates the file or replaces its content, since opening with WriteOnly truncates, and returns
// its full path. The data is flushed when `file` goes out of scope on return, so callers can read
// it straight away.
QString writeFile(const testing::TempDir& dir, const QString& name, const QByteArray& bytes) {
  QFile file(dir.file(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

// Shown pictures are 240 high with the width following the ratio: 800 by 600 gives 240 * 800 / 600
// = 320, and 100 by 200 gives 120.
TEST(PictureAttachmentTest, PicturesFillTheirHeightAndUndecodableOnesSayWhy) {
  testing::TempDir dir;
  const QString wide = writeFile(dir, "wide.jpg", jpeg({800, 600}));
  const QString broken = writeFile(dir, "broken.jpg", "not a picture at all");
  FileImageAttachment fromFile(wide);
  FileImageAttachment undecodable(broken);
  ImagePreviewAttachment fromBytes(jpeg({100, 200}));
  ImagePreviewAttachment garbage(QByteArray("\xff\xd8 truncated"));
  // No event has been processed yet, so the picture is still loading and the hint is the 180 by
  // 240 placeholder size, not one taken from the file.
  EXPECT_EQ(fromFile.state(), PictureView::State::loading);
  EXPECT_EQ(fromFile.sizeHint(), QSize(180, 240));
  // Waits for loading to end rather than for `shown`, because two of the four views end in
  // `failed` and would never get there.
  for (auto* view :
       std::initializer_list<PictureView*>{&fromFile, &undecodable, &fromBytes, &garbage})
    waitUntil([view] { return view->state() != PictureView::State::loading; });
  EXPECT_EQ(fromFile.state(), PictureView::State::shown);
  EXPECT_EQ(fromFile.sizeHint(), QSize(320, 240));
  EXPECT_EQ(fromBytes.sizeHint(), QSize(120, 240));
  EXPECT_EQ(undecodable.state(), PictureView::State::failed);
  EXPECT_EQ(garbage.state(), PictureView::State::failed);
  // The downloading preview keeps its indicator over the picture; a shown file picture does not.
  fromBytes.show();
  fromFile.show();
  EXPECT_TRUE(fromBytes.findChild<core::ui::ProgressIndicator*>()->isVisible());
  EXPECT_FALSE(fromFile.findChild<core::ui::ProgressIndicator*>()->isVisible());
  // The view was never shown or laid out, so it gets its size by hand before being grabbed. A
  // centre pixel that differs from the corner means something was drawn over the background.
  undecodable.resize(undecodable.sizeHint());
  const QImage drawn = undecodable.grab().toImage();
  EXPECT_NE(drawn.pixelColor(drawn.rect().center()), drawn.pixelColor(0, 0))
      << "the error text is drawn";
}

TEST(PictureAttachmentTest, ACallersTapRunsInsteadOfTheEnlargingDialog) {
  testing::TempDir dir;
  const QString path = writeFile(dir, "p.jpg", jpeg({400, 300}));
  QWidget window;
  window.resize(800, 600);
  int tapped = 0;
  auto* withTap = new FileImageAttachment(
      path, [&] { ++tapped; }, &window);
  // An empty callback selects the default behaviour, which is to open the enlarged picture in an
  // overlay.
  auto* plain = new FileImageAttachment(path, {}, &window);
  plain->move(400, 0);
  window.show();
  for (auto* view : {withTap, plain}) {
    waitUntil([view] { return view->state() == PictureView::State::shown; });
    // The hint depends on the decoded picture, so resizing has to follow the wait. At 400 by 300
    // it is 320 by 240, which leaves the click at (10, 10) well inside.
    view->resize(view->sizeHint());
  }
  QTest::mouseClick(withTap, Qt::LeftButton, {}, {10, 10});
  EXPECT_EQ(tapped, 1);
  // With a callback given, the tap must not open the overlay as well.
  EXPECT_EQ(window.findChild<core::ui::OverlayEntry*>(), nullptr);

  QTest::mouseClick(plain, Qt::LeftButton, {}, {10, 10});
  auto* overlay = window.findChild<core::ui::OverlayEntry*>();
  ASSERT_NE(overlay, nullptr);
  auto* enlarged = overlay->findChild<PictureView*>();
  ASSERT_NE(enlarged, nullptr);
  waitUntil([enlarged] { return enlarged->state() == PictureView::State::shown; });
  // Fitted whole into the window less 50 on every side: 700 by 500 holds 4:3 at 666 by 500.
  EXPECT_EQ(enlarged->sizeHint(), QSize(666, 500));
  // Clicks the widget around the enlarged picture, not the picture itself, to close the overlay.
  // The search returns null once the entry has left the window's children, hence the wait.
  QTest::mouseClick(enlarged->parentWidget(), Qt::LeftButton, {}, {5, 5});
  waitUntil([&] { return window.findChild<core::ui::OverlayEntry*>() == nullptr; });
  EXPECT_EQ(tapped, 1);
}

// Minutes are not folded into hours: 3725 s is 62 * 60 + 5, so "62:05". Fractions of a second are
// cut off, not rounded, so 59,999 ms stays at "00:59".
TEST(VoiceTimeWidgetTest, MinutesRunPastAnHour) {
  const struct {
    std::chrono::milliseconds duration;
    const char* text;
  } cases[] = {
      {0ms, "00:00"}, {59'999ms, "00:59"}, {61s, "01:01"}, {300s, "05:00"}, {3725s, "62:05"}};
  for (const auto& c : cases)
    EXPECT_EQ(VoiceTimeWidget::timeText(c.duration), c.text) << c.duration.count();
}

class VoiceTest : public ::testing::Test {
 protected:
  // A bar at full alpha counts as solid; one still ahead of the playing position is drawn with a
  // lower alpha.
  static bool solid(const VoiceNoizesWidget& bars, int i) {
    return bars.barColor(i).alpha() == 255;
  }

  testing::TempDir dir;
  int errors = 0;
  int completions = 0;
  // The callbacks capture the fixture and count into it. Controllers are locals of the test
  // bodies, so they are gone before the counters are.
  VoiceController::Callbacks callbacks{.onComplete = [this] { ++completions; },
                                       .onError = [this] { ++errors; }};
};

// The file x.wav is never written, so the samples can't come from its content. Equal seeds must
// give equal bars, and seeds 7 and 8 different ones.
TEST_F(VoiceTest, SamplesAreDrawnFromTheSeedWithinTheirRange) {
  VoiceController a(dir.file("x.wav"), {}, 1000, 7);
  VoiceController b(dir.file("x.wav"), {}, 1000, 7);
  VoiceController c(dir.file("x.wav"), {}, 1000, 8);
  EXPECT_EQ(a.samples(), b.samples());
  EXPECT_NE(a.samples(), c.samples());
  for (qreal sample : a.samples()) {
    EXPECT_GE(sample, 2.6);
    EXPECT_LE(sample, 60.0);
  }
}

TEST_F(VoiceTest, AtRestTheTotalShowsWithSolidBarsAndPlayingFadesWhatIsAhead) {
  const QString path = dir.file("voice.wav");
  testing::writeWavClip(path, {}, {}, 3.0);
  VoiceController controller(path, callbacks, 1200, 1);
  VoiceWidget view(controller);
  view.show();
  const auto& bars = *view.noizes();
  // The file's own duration, read before any play.
  waitUntil([&] { return controller.duration() == 3000ms; });
  EXPECT_EQ(view.time()->text(), "00:03");
  EXPECT_EQ(controller.status(), VoicePlayStatus::initial);
  // At rest the bars are solid although nothing has been played; fading starts with playback.
  for (int i = 0; i < VoiceController::kSampleCount; ++i) EXPECT_TRUE(solid(bars, i)) << i;
  EXPECT_EQ(view.playButton()->glyphName(), "play-fill");

  QTest::mouseClick(view.playButton()->button(), Qt::LeftButton);
  waitUntil([&] { return controller.status() == VoicePlayStatus::playing; });
  EXPECT_EQ(view.playButton()->glyphName(), "pause-fill");
  // Pausing at 800 ms or later of a 3000 ms clip leaves a played and an unplayed part, both of
  // which the bar checks below need.
  waitUntil([&] { return controller.position() >= 800ms; });
  QTest::mouseClick(view.playButton()->button(), Qt::LeftButton);
  ASSERT_EQ(controller.status(), VoicePlayStatus::paused);
  EXPECT_EQ(controller.duration(), 3000ms);
  EXPECT_EQ(view.time()->text(), VoiceTimeWidget::timeText(controller.position()));
  // Bar i is solid while i / kSampleCount lies below the played fraction. Paused at 900 ms, the
  // fraction is 0.3, so the bars in the first three tenths are solid and the rest faded.
  const qreal played = qreal(controller.position().count()) / controller.duration().count();
  int solidBars = 0;
  for (int i = 0; i < VoiceController::kSampleCount; ++i) {
    EXPECT_EQ(solid(bars, i), played > qreal(i) / VoiceController::kSampleCount) << i;
    solidBars += solid(bars, i);
  }
  // Makes sure that the loop compared bars of both kinds and did not pass with one kind alone.
  EXPECT_GT(solidBars, 0);
  EXPECT_LT(solidBars, VoiceController::kSampleCount);

  // Resumes from the pause and runs to the end, after which the label returns to the total and the
  // bars to solid, as before the first play.
  controller.play();
  waitUntil([&] { return controller.status() == VoicePlayStatus::completed; });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(view.time()->text(), "00:03");
  for (int i = 0; i < VoiceController::kSampleCount; ++i) EXPECT_TRUE(solid(bars, i)) << i;
}

TEST_F(VoiceTest, ABrokenFileShowsRetryAndPressingItTriesAgain) {
  const QString path = writeFile(dir, "broken.ogg", QByteArray(4096, '\x17'));
  VoiceController controller(path, callbacks, 1200, 1);
  VoiceWidget view(controller);
  view.show();
  QTest::mouseClick(view.playButton()->button(), Qt::LeftButton);
  waitUntil([&] { return controller.status() == VoicePlayStatus::downloadError; });
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(view.playButton()->glyphName(), "arrow-clockwise");
  EXPECT_EQ(view.time()->text(), "05:00");

  // Puts a valid clip at the same path. The retry goes through the same controller, so it has to
  // read the file again instead of repeating the earlier failure, and the error count stays at 1.
  testing::writeWavClip(path, {}, {}, 1.0);
  QTest::mouseClick(view.playButton()->button(), Qt::LeftButton);
  waitUntil([&] { return controller.status() == VoicePlayStatus::playing; });
  EXPECT_EQ(errors, 1);
}

TEST_F(VoiceTest, CancellingALoadReturnsToRest) {
  const QString path = dir.file("voice.wav");
  testing::writeWavClip(path, {}, {}, 1.0);
  AudioAttachment attachment(path);
  auto& controller = attachment.controller();
  attachment.show();
  controller.play();
  // The status changes inside play(), before events run, which lets the test cancel while the load
  // is still under way. The button shows no glyph during that time.
  ASSERT_EQ(controller.status(), VoicePlayStatus::downloading);
  EXPECT_TRUE(attachment.voiceWidget()->playButton()->glyphName().isEmpty());
  controller.cancelDownload();
  EXPECT_EQ(controller.status(), VoicePlayStatus::initial);
  // Gives a load result that was already on its way time to arrive; it must not move the cancelled
  // controller out of its initial status.
  testing::pumpEvents(100ms);
  EXPECT_EQ(controller.status(), VoicePlayStatus::initial);
  EXPECT_EQ(attachment.voiceWidget()->playButton()->glyphName(), "play-fill");
}

class VideoTest : public ::testing::Test {
 protected:
  VideoTest() { testing::writeAviClip(clip, {64, 48}, 20, 10); }
  // Must be declared before `clip`, whose initializer asks it for a path. The constructor body
  // then writes the clip to that path.
  testing::TempDir dir;
  QString clip = dir.file("clip.avi");
};

TEST_F(VideoTest, HoveringANoteShowsPlayAndAClickStartsItAndShowsPause) {
  VideoNoteAttachment note(clip, new QLabel("preview"));
  note.show();
  auto* hover = note.findChild<core::ui::HoverWidget*>();
  EXPECT_TRUE(note.shownGlyph().isEmpty());
  // The enter event is sent straight to the hover widget, so the test does not depend on where the
  // real pointer is.
  QEnterEvent enter(QPointF(150, 150), QPointF(150, 150), QPointF(150, 150));
  QApplication::sendEvent(hover, &enter);
  EXPECT_EQ(note.shownGlyph(), "play-fill");
  QTest::mouseClick(&note, Qt::LeftButton, {}, {20, 20});
  EXPECT_TRUE(note.isPlaying());
  EXPECT_EQ(note.shownGlyph(), "pause-fill");
  waitUntil([&] { return note.surface()->hasFrame(); });
  EXPECT_EQ(note.surface()->player().playbackState(), QMediaPlayer::PlayingState);
  // The pointer still counts as hovering, so pausing brings the play glyph back; it goes away with
  // the leave event below.
  QTest::mouseClick(&note, Qt::LeftButton, {}, {150, 150});
  EXPECT_FALSE(note.isPlaying());
  EXPECT_EQ(note.shownGlyph(), "play-fill");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(hover, &leave);
  EXPECT_TRUE(note.shownGlyph().isEmpty());
}

TEST_F(VideoTest, AVideoWaitsForItsPlayKeepsTheFocusAwayAndANewPathGetsNewPlayers) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* placeholder = new QLabel("preview");
  auto* video = new VideoAttachment(clip, placeholder, 4.0 / 3, 240, 200, &window);
  video->move(0, 40);
  window.show();
  field->setFocus();
  // The width is held at 200, and the 4:3 ratio gives the height: 200 * 3 / 4 = 150.
  EXPECT_EQ(video->sizeHint(), QSize(200, 150));
  // A guarded pointer, so that the test can see below that the surface was deleted without
  // touching freed memory.
  QPointer<VideoSurface> first = video->surface();
  waitUntil([&] { return first->player().mediaStatus() == QMediaPlayer::LoadedMedia; });
  // Loading the media must not start it: the player stays stopped and the placeholder visible
  // until the play button is clicked.
  EXPECT_EQ(first->player().playbackState(), QMediaPlayer::StoppedState);
  EXPECT_TRUE(placeholder->isVisible());
  QTest::mouseClick(video->playButton(), Qt::LeftButton);
  waitUntil([&] { return first->hasFrame(); });
  EXPECT_FALSE(placeholder->isVisible());
  EXPECT_TRUE(field->hasFocus());
  // The search covers nested children too. One focusable widget among them could take the focus
  // from the text field when clicked.
  for (auto* child : video->findChildren<QWidget*>())
    EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();

  const QString other = dir.file("other.avi");
  testing::writeAviClip(other, {32, 32}, 5, 10);
  // The old surface is deleted within the call, not later from the event loop, as the check right
  // after it shows. The placeholder covers the new video until that is played.
  video->setPath(other);
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(placeholder->isVisible());
  EXPECT_EQ(video->surface()->player().source(), QUrl::fromLocalFile(other));
}

}  // namespace
}  // namespace lumra::conversation
