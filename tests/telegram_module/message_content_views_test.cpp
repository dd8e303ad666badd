/*
 * Checks the views that show a message's content: their sizes, their texts and above all how they
 * fetch files. A view gets the message, its content and the fixture's `services`, then asks
 * `files` for what it needs. A file with an entry in `files.paths` arrives, one without fails, and
 * one in `files.held` waits until the test releases it. Retries run on the fixture's `clock`,
 * which moves only when a test advances it, and errors that no view handles end up in `uncaught`.
 * Waits are needed after most steps because downloads finish through the event loop.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QVBoxLayout>
#include <memory>

#include "content_fixture.h"
#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "support/media_clips.h"
#include "telegram/module/message/content/file_tile_message_content.h"
#include "telegram/module/message/content/group_create_message_content.h"
#include "telegram/module/message/content/media_box.h"
#include "telegram/module/message/content/message_call_content.h"
#include "telegram/module/message/content/message_caption_widget.h"
#include "telegram/module/message/content/message_content_views.h"
#include "telegram/module/message/content/photo_message_content.h"
#include "telegram/module/message/content/sticker_message_content.h"
#include "telegram/module/message/content/tgs_animation.h"
#include "telegram/module/message/content/unsupported_message_content.h"
#include "telegram/module/message/content/video_message_content.h"
#include "telegram/module/message/content/voice_note_message_content.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::waitUntil;
using namespace std::chrono_literals;

class MessageContentViewsTest : public testing::ContentFixture {
 protected:
  // Each size has the same type letter, so a view can tell them apart only by their dimensions and
  // file.
  static json photoSize(std::int64_t fileId, int width, int height) {
    return {{"@type", "photoSize"}, {"type", "x"}, {"photo", file(fileId)},
            {"width", width},       {"height", height}};
  }
  static json photo(json sizes, const std::string& text = "", bool above = false) {
    return {{"@type", "messagePhoto"},
            {"photo", {{"@type", "photo"}, {"sizes", std::move(sizes)}}},
            {"caption", caption(text)},
            {"show_caption_above_media", above}};
  }
  // The default file has no path in these tests; the size of a video comes from the width and
  // height in its content.
  static json video(int width, int height, std::int64_t fileId = 40) {
    return {{"@type", "messageVideo"},
            {"video", {{"width", width}, {"height", height}, {"video", file(fileId)}}},
            {"caption", caption("")}};
  }
  static json voiceNote(std::int64_t fileId) {
    return {{"@type", "messageVoiceNote"},
            {"voice_note", {{"duration", 3}, {"voice", file(fileId)}}},
            {"caption", caption("")}};
  }
  // The format decides how the file is read, so a .tgs file needs "stickerFormatTgs" passed in.
  static json sticker(std::int64_t fileId, const std::string& format = "stickerFormatWebp") {
    return {{"@type", "messageSticker"},
            {"sticker",
             {{"width", 512}, {"height", 512}, {"format", {{"@type", format}}},
              {"sticker", file(fileId)}}}};
  }
  // Shows `view` in a wide window, laid out as a row would.
  template <typename View>
  View* shown(View* view) {
    // A widget takes only one layout, so a test that calls this again must delete the old one
    // first. The alignment keeps the view at its own size instead of stretching it, and pumping
    // events applies the geometry before the caller reads it. The host becomes the view's parent.
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    host.resize(1400, 1400);
    host.show();
    testing::pumpEvents();
    return view;
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile out(dir.filePath(name));
    // EXPECT rather than ASSERT, because ASSERT works only in functions that return void. The file
    // is closed when `out` goes, so the caller gets the path of a finished file.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
  }

  QWidget host;
};

TEST_F(MessageContentViewsTest, VideosKeepTheirShapeWithinTheirBounds) {
  struct Case {
    int width, height;
    QSize max;
  };
  // The scale is the one that meets the tighter bound. A height of 2000 shrinks to 450 by 0.225,
  // which makes the width of 1000 into 225. At 1920 by 1080 the height shrinks to 450 and the
  // width to 800, which is its bound too.
  const Case cases[] = {
      {1000, 2000, {225, 450}},  // portrait: at most 450 tall
      {1920, 1080, {800, 450}},  // landscape: at most 450 × 16/9 wide
      {320, 240, {320, 240}},    // small: its own size
      {0, 0, {0, 0}},            // no size: square
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
    VideoMessageContent view({message(1, video(c.width, c.height)), video(c.width, c.height)},
                             services);
    EXPECT_EQ(view.media().sizeHint(), c.max);
    if (c.max.width() > 0) {
      // More width than any of the cases may use, so the height has to stop at the bound: 450 for
      // 1920 by 1080, and 240 for the small video, which must not be enlarged.
      EXPECT_EQ(view.media().heightForWidth(2000), c.max.height());
    }
  }
}

TEST_F(MessageContentViewsTest, PhotosShowTheFirstSizeTallerThan300ElseTheWidest) {
  struct Case {
    json sizes;
    std::int64_t shownFile;
    QSize max;
  };
  // In the first case the heights are 90, 320 and 800, and 320 is the first above 300. In the
  // second they are 60, 300 and 200; 300 itself is not above 300, so no size qualifies and the
  // widest, 400, is taken.
  const Case cases[] = {
      {json{photoSize(1, 90, 90), photoSize(2, 320, 320), photoSize(3, 800, 800)}, 2, {320, 320}},
      {json{photoSize(1, 90, 60), photoSize(2, 400, 300), photoSize(3, 300, 200)}, 2, {400, 300}},
  };
  for (const auto& c : cases) {
    // The cases share one `files`, so the requests of the case before have to go.
    files.requests.clear();
    PhotoMessageContent view({message(1, photo(c.sizes)), photo(c.sizes)}, services);
    EXPECT_EQ(view.media().sizeHint(), c.max);
    // One request only: the sizes that are not shown are not fetched.
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0], std::make_pair(c.shownFile, 5));
  }
}

TEST_F(MessageContentViewsTest, ACaptionAboveOrBelowTheMediaStands7Apart) {
  files.paths[2] = writePicture("photo.png", {320, 320});
  const json sizes{photoSize(2, 320, 320)};
  for (const bool above : {true, false}) {
    // The empty caption checks that the gap stays even when there is no text to set apart.
    for (const std::string text : {"The view from the top", ""}) {
      SCOPED_TRACE((above ? "above, '" : "below, '") + text + "'");
      auto* view = new PhotoMessageContent(
          {message(1, photo(sizes, text, above)), photo(sizes, text, above)}, services);
      shown(view);
      // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
      // the extra 1 below. Media from 0 with a height of 320 has its bottom at 319; a caption
      // whose top is 327 gives 327 - 319 - 1 = 7.
      const QRect media = view->media().geometry();
      const QRect caption = view->caption().geometry();
      if (above)
        EXPECT_EQ(media.top() - caption.bottom() - 1, PhotoMessageContent::kCaptionGap);
      else
        EXPECT_EQ(caption.top() - media.bottom() - 1, PhotoMessageContent::kCaptionGap);
      // Both go so that `shown` can give the host a new layout in the next round.
      delete view;
      delete host.layout();
    }
  }
}

TEST_F(MessageContentViewsTest, CallsTellTheirLengthOrWhyTheyEnded) {
  const QColor destructive = core::ui::appTheme().colors.destructive;
  struct Case {
    int duration;
    std::string reason;
    bool outgoing;
    QString title, detail;
    QColor arrow;
  };
  // Lengths below a minute are told in seconds, and from 60 on in whole minutes rounded down, so
  // 119 seconds are still 1 min. A call of no length tells its reason instead and turns the arrow
  // to the destructive color. Hanging up is no reason worth telling, so that detail stays empty.
  const Case cases[] = {
      {59, "callDiscardReasonHungUp", true, "Outgoing call", "59 sec", MessageCallContent::kCallColor},
      {60, "callDiscardReasonHungUp", false, "Incoming call", "1 min", MessageCallContent::kCallColor},
      {119, "callDiscardReasonHungUp", false, "Incoming call", "1 min", MessageCallContent::kCallColor},
      {0, "callDiscardReasonMissed", false, "Incoming call", "Missed", destructive},
      {0, "callDiscardReasonDeclined", true, "Outgoing call", "Declined", destructive},
      {0, "callDiscardReasonUpgradeToGroupCall", true, "Outgoing call", "Upgraded to group call",
       destructive},
      {0, "callDiscardReasonDisconnected", true, "Outgoing call", "Disconnected", destructive},
      {0, "callDiscardReasonHungUp", true, "Outgoing call", "", destructive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.duration) + " " + c.reason);
    const json call{{"@type", "messageCall"},
                    {"duration", c.duration},
                    {"discard_reason", {{"@type", c.reason}}}};
    MessageCallContent view({message(1, call), call, std::nullopt, c.outgoing});
    EXPECT_EQ(view.title(), c.title);
    EXPECT_EQ(view.detail(), c.detail);
    EXPECT_EQ(view.arrowColor(), c.arrow);
  }
}

TEST_F(MessageContentViewsTest, NoticesAndKindsWithoutAViewSaySoInOneLine) {
  MessageContentViews views(services);
  // A poll stands for the kinds that have no view of their own; the notice names the kind by its
  // TDLib type.
  const json poll{{"@type", "messagePoll"}, {"poll", json::object()}};
  auto* unsupported =
      qobject_cast<UnsupportedMessageContent*>(views.attachments(message(1, poll), {}, false, poll));
  // qobject_cast gives null for a view of another class, so this also checks which view was
  // chosen.
  ASSERT_NE(unsupported, nullptr);
  EXPECT_EQ(unsupported->text(), "messagePoll is not supported yet");
  const json created{{"@type", "messageBasicGroupChatCreate"}, {"title", "Hikers"}};
  auto* group = qobject_cast<GroupCreateMessageContent*>(
      views.attachments(message(2, created), {}, true, created));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text(), "Created the group \"Hikers\"");
  // The views were given no parent, so the test deletes them.
  delete unsupported;
  delete group;
}

TEST_F(MessageContentViewsTest, ARebuiltRowGetsBackItsMessagesViewUnlessTheKindChanged) {
  MessageContentViews views(services);
  files.paths[7] = writePicture("sticker.webp", {64, 64}, "WEBP");
  const json first = sticker(7);
  auto* view = views.attachments(message(1, first), {}, false, first);
  // Only a field inside the sticker changes, so the kind stays the same and the view can be kept.
  json edited = first;
  edited["sticker"]["emoji"] = "⭐";
  EXPECT_EQ(views.attachments(message(1, edited), {}, false, edited), view);
  // The same view must also have taken over the new content, or the row would go on showing the
  // old one.
  EXPECT_EQ(view->data().content, edited);
  const json created{{"@type", "messageBasicGroupChatCreate"}, {"title", "Hikers"}};
  auto* other = views.attachments(message(1, created), {}, false, created);
  // The first view is still alive, so equal addresses could not come from reused memory.
  EXPECT_NE(other, view);
  // The key holds the message's id but not its kind, which is why a change of kind has to be
  // noticed apart from the key.
  EXPECT_EQ(MessageContentViews::keyOf(message(1, created)), "msg,1,content");
  delete view;
  delete other;
}

TEST_F(MessageContentViewsTest, AFailingStickerRetriesEvery2sWhileShownAndStopsOnceDisposed) {
  // File 9 has no path, so each download of it fails.
  auto* view = new StickerMessageContent({message(1, sticker(9)), sticker(9)}, services);
  waitUntil([&] { return view->download().isRetryPending(); });
  EXPECT_EQ(files.requestsOf(9), 1);
  EXPECT_TRUE(logger.hasLine("StickerMessageContent TdlibCoreException[FilesProvider] File not found"));
  // The retry is timed on the test's clock, so it comes only when the test moves that clock on.
  EXPECT_TRUE(clock.hasTimerDueIn(2s));
  for (int attempt = 2; attempt <= 3; ++attempt) {
    clock.advance(2s);
    // Waits for the new request and for the next retry to be planned. With the request alone, the
    // clock could move before the timer exists, and the next attempt would not come.
    waitUntil([&] { return files.requestsOf(9) == attempt && view->download().isRetryPending(); });
  }
  // A failure leaves the placeholder, here no content in the media box.
  EXPECT_EQ(view->media().content(), nullptr);
  // Deleting the view has to cancel the pending retry. Ten seconds would be enough for five more
  // attempts, yet the count stays at 3.
  delete view;
  EXPECT_EQ(clock.activeTimers(), 0);
  clock.advance(10s);
  EXPECT_EQ(files.requestsOf(9), 3);
  // The view logs these failures and deals with them itself, so none reaches the handler.
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(MessageContentViewsTest, FailuresOfViewsThatDoNotRetryKeepThePlaceholderAndReachTheHandler) {
  const json sizes{photoSize(2, 320, 320)};
  PhotoMessageContent view({message(1, photo(sizes)), photo(sizes)}, services);
  // No path is set for file 2, so its download fails and the error passes through the view to the
  // handler, with the view's name in front.
  waitUntil([&] { return !uncaught.empty(); });
  EXPECT_EQ(uncaught[0], "PhotoMessageContent: TdlibCoreException[FilesProvider] File not found");
  EXPECT_EQ(view.media().content(), nullptr);
  // No timer means that no retry is planned.
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(MessageContentViewsTest, AVoiceNoteShowsProgressUntilItsFileIsLocal) {
  files.paths[11] = dir.filePath("voice.wav");
  testing::writeWavClip(files.paths[11]);
  // Held before the view exists, as the view asks for its file on construction and the progress
  // could otherwise be gone too soon.
  files.held.insert(11);
  VoiceNoteMessageContent view({message(1, voiceNote(11)), voiceNote(11)}, services);
  EXPECT_NE(qobject_cast<core::ui::ProgressIndicator*>(view.shown()), nullptr);
  files.release(11);
  waitUntil([&] { return qobject_cast<conversation::AudioAttachment*>(view.shown()) != nullptr; });

  // A file that arrives after its view went changes nothing.
  files.held.insert(11);
  auto* gone = new VoiceNoteMessageContent({message(2, voiceNote(11)), voiceNote(11)}, services);
  // The download is still open at this point. Once the file is released its continuation runs
  // without the view, so it must not touch it; pumping events gives it the chance to run.
  delete gone;
  files.release(11);
  testing::pumpEvents();
  // One request for each of the two views.
  EXPECT_EQ(files.requestsOf(11), 2);
}

TEST_F(MessageContentViewsTest, AChangedContentDownloadsAgainByItsKindsRule) {
  files.paths[11] = dir.filePath("a.wav");
  files.paths[12] = dir.filePath("b.wav");
  testing::writeWavClip(files.paths[11]);
  testing::writeWavClip(files.paths[12]);
  files.paths[2] = writePicture("a.png", {320, 320});
  files.paths[3] = writePicture("b.png", {320, 320});

  // A voice note keeps its old file until the new one is local; a new caption alone fetches
  // nothing.
  VoiceNoteMessageContent voice({message(1, voiceNote(11)), voiceNote(11)}, services);
  waitUntil([&] { return voice.path() == files.paths[11]; });
  // The file id stays 11, so a voice note sees nothing new to download.
  json captioned = voiceNote(11);
  captioned["caption"] = caption("new words");
  voice.setData({message(1, captioned), captioned});
  EXPECT_EQ(files.requestsOf(11), 1);
  files.held.insert(12);
  voice.setData({message(1, voiceNote(12)), voiceNote(12)});
  // File 12 is held, so this is the state in between: the old recording can still be played.
  EXPECT_EQ(voice.path(), files.paths[11]);
  EXPECT_NE(qobject_cast<conversation::AudioAttachment*>(voice.shown()), nullptr);
  files.release(12);
  waitUntil([&] { return voice.path() == files.paths[12]; });

  // A photo drops its file at once and shows the placeholder until the new one is local;
  // any other record counts as another photo.
  const json first = photo(json{photoSize(2, 320, 320)});
  // Photos follow the other rule, so the same kind of change, a caption alone, is tried on one.
  PhotoMessageContent picture({message(2, first), first}, services);
  waitUntil([&] { return picture.media().content() != nullptr; });
  const json recaptioned = photo(json{photoSize(2, 320, 320)}, "now with words");
  // Held so that the time between dropping the old file and getting the new one can be seen,
  // although it is the same file.
  files.held.insert(2);
  picture.setData({message(2, recaptioned), recaptioned});
  EXPECT_EQ(picture.media().content(), nullptr);
  EXPECT_TRUE(picture.path().isEmpty());
  // The caption does not wait for the picture.
  EXPECT_EQ(picture.caption().plainText(), "now with words");
  // File 2 was asked for twice: the photo compares the whole content, not just the file id.
  EXPECT_EQ(files.requestsOf(2), 2);
  files.release(2);
  waitUntil([&] { return picture.media().content() != nullptr; });
}

TEST_F(MessageContentViewsTest, TgsStickersPlayUnlessTheyInflatePastTheCap) {
  // A .tgs file is a Lottie animation as gzipped JSON.
  files.paths[20] = dir.filePath("fine.tgs");
  testing::writeTgsSticker(files.paths[20]);
  // Zeros compress a thousandfold: a small file that would inflate past 8 MiB.
  files.paths[21] = writeFile("bomb.tgs", testing::gzipped(QByteArray(kMaxTgsJsonBytes + 1, ' ')));
  StickerMessageContent fine({message(1, sticker(20, "stickerFormatTgs")),
                              sticker(20, "stickerFormatTgs")},
                             services);
  StickerMessageContent bomb({message(2, sticker(21, "stickerFormatTgs")),
                              sticker(21, "stickerFormatTgs")},
                             services);
  waitUntil([&] { return fine.media().content() != nullptr; });
  // The sticker plays in a LottieView, not as a still picture.
  EXPECT_NE(qobject_cast<LottieView*>(fine.media().content()), nullptr);
  // Both files must be local before the next check. Until then the second sticker would have no
  // content anyway, and the check would prove nothing.
  waitUntil([&] { return fine.path().size() && bomb.path().size(); });
  EXPECT_EQ(bomb.media().content(), nullptr);
  // The file holds spaces, one byte more than the cap allows, which would not parse as JSON
  // either. The log line shows that the size limit turned it down before any parsing.
  EXPECT_TRUE(logger.hasLine(
      QStringLiteral("StickerMessageContent not a gzip of at most %1 bytes").arg(kMaxTgsJsonBytes)));
}

TEST(GunzipBoundedTest, InflatesOnlyWholeStreamsWithinTheLimit) {
  const QByteArray text = "hello hello hello";
  const QByteArray compressed = testing::gzipped(text);

  EXPECT_EQ(gunzipBounded(compressed), text);
  // The text has 17 bytes. A limit of 17 lets it through whole, while 16 gives nothing at all
  // rather than the first 16 bytes.
  EXPECT_EQ(gunzipBounded(compressed, text.size()), text);
  EXPECT_EQ(gunzipBounded(compressed, text.size() - 1), std::nullopt);
  // A gzip stream ends with 8 bytes of checksum and length. Cutting 6 leaves the compressed data
  // complete but the end unfinished, so the text can't be checked and must not be returned.
  EXPECT_EQ(gunzipBounded(compressed.left(compressed.size() - 6)), std::nullopt);
  // Plain text lacks the gzip header, so it is refused and not passed through as it is.
  EXPECT_EQ(gunzipBounded(text), std::nullopt);
}

}  // namespace
}  // namespace lumra::telegram
