// The content views of Telegram messages, every kind once downloaded and once still loading.

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMediaPlayer>

#include "conversation/attachments/picture_view.h"
#include "conversation/attachments/video_attachment.h"
#include "conversation/attachments/video_surface.h"
#include "core/completer.h"
#include "core/logging/app_logger.h"
#include "core/ui/theme.h"
#include "platform/url_opener/recording_url_opener.h"
#include "screen_pictures.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "support/media_clips.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/module/message/content/message_content_view.h"
#include "telegram/module/message/content/message_content_views.h"
#include "testing/manual_clock/manual_clock.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {
namespace {

using nlohmann::json;

// Downloads that finish at once for the files it has and never for the others.
class ScreenFiles final : public telegram::FileDownloader {
 public:
  // An id with a path is answered without suspending. An id without one waits on `_never`, which
  // nothing in this class completes, so its view stays at loading. The path is looked up once, at
  // the start, so adding it later does not wake a download that is already waiting.
  QCoro::Task<QString> download(std::int64_t fileId, int) override {
    const QString path = paths.value(fileId);
    if (path.isEmpty()) {
      auto never = _never.wait();
      co_await std::move(never);
    }
    co_return path;
  }
  // Being listed here is what makes a file count as downloaded; an empty path is the same as none.
  QHash<std::int64_t, QString> paths;

 private:
  core::Completer<> _never;
};

// Only the document and the audio pass a size; the other files state 0.
json file(std::int64_t id, std::int64_t size = 0) {
  return {{"@type", "file"}, {"id", id}, {"size", size}};
}

json caption(const std::string& text, json entities = json::array()) {
  return {{"@type", "formattedText"}, {"text", text}, {"entities", std::move(entities)}};
}

// Telegram counts offsets and lengths in UTF-16 units, not in characters or UTF-8 bytes. In the
// photo's caption the sunrise emoji starts at 22 and takes 2 units, and the address after it
// starts at 43 and is 20 long.
json entity(int offset, int length, json type) {
  return {{"@type", "textEntity"}, {"offset", offset}, {"length", length}, {"type", std::move(type)}};
}

// The contents of every kind; file ids start at `base`, so each column has its own files.
std::vector<std::pair<QString, json>> contents(std::int64_t base) {
  // In the downloaded column only the larger size, id 2, has a file behind it; `writeFiles` stores
  // nothing for id 1.
  const json photoSizes{
      {{"type", "m"}, {"photo", file(base + 1)}, {"width", 320}, {"height", 240}},
      {{"type", "y"}, {"photo", file(base + 2)}, {"width", 400}, {"height", 300}}};
  // The thumbnails are local in both columns: a video still loading shows its own.
  const json thumbnail{{"@type", "thumbnail"}, {"width", 160}, {"height", 120}, {"file", file(9)}};
  // The ids run from `base + 1` to `base + 11` and leave out `base + 9`, because 9 and 12 are
  // taken by the shared thumbnails. With base 0 the voice note refers to file 5, which
  // `writeFiles` provides; with base 100 it refers to 105, which has no path and never arrives.
  // The kinds from the call onwards refer to no file at all.
  return {
      {"Photo",
       {{"@type", "messagePhoto"},
        {"photo", {{"sizes", photoSizes}}},
        {"caption",
         caption("The view from the top \U0001F304 \u2014 the route is on trails.example/north",
                 {entity(22, 2, {{"@type", "textEntityTypeCustomEmoji"}, {"custom_emoji_id", "5"}}),
                  entity(43, 20, {{"@type", "textEntityTypeUrl"}})})}}},
      {"Video",
       {{"@type", "messageVideo"},
        {"video", {{"width", 320}, {"height", 240}, {"video", file(base + 3)}, {"thumbnail", thumbnail}}},
        {"caption", caption("Caption above the clip")},
        {"show_caption_above_media", true}}},
      {"Video note",
       {{"@type", "messageVideoNote"},
        {"video_note",
         {{"length", 200},
          {"video", file(base + 4)},
          {"thumbnail", {{"@type", "thumbnail"}, {"width", 200}, {"height", 200}, {"file", file(12)}}}}}}},
      {"Voice note",
       {{"@type", "messageVoiceNote"}, {"voice_note", {{"duration", 7}, {"voice", file(base + 5)}}}}},
      {"Document",
       {{"@type", "messageDocument"},
        {"document", {{"file_name", "Trip plan.pdf"}, {"document", file(base + 6, 48'213)}}}}},
      {"Audio",
       {{"@type", "messageAudio"},
        {"audio", {{"file_name", "Summit song.mp3"}, {"audio", file(base + 7, 3'400'000)}}}}},
      {"Animation",
       {{"@type", "messageAnimation"},
        {"animation", {{"width", 240}, {"height", 180}, {"animation", file(base + 8)}}},
        {"caption", caption("")}}},
      {"Sticker (TGS)",
       {{"@type", "messageSticker"},
        {"sticker", {{"width", 512}, {"height", 512}, {"format", {{"@type", "stickerFormatTgs"}}},
                     {"sticker", file(base + 10)}}}}},
      {"Sticker (WEBP)",
       {{"@type", "messageSticker"},
        {"sticker", {{"width", 512}, {"height", 512}, {"format", {{"@type", "stickerFormatWebp"}}},
                     {"sticker", file(base + 11)}}}}},
      {"Call", {{"@type", "messageCall"}, {"duration", 75}, {"discard_reason", {{"@type", "callDiscardReasonHungUp"}}}}},
      {"Missed call", {{"@type", "messageCall"}, {"duration", 0}, {"discard_reason", {{"@type", "callDiscardReasonMissed"}}}}},
      {"Group", {{"@type", "messageBasicGroupChatCreate"}, {"title", "Weekend hikers"}}},
      {"Emoji", {{"@type", "messageAnimatedEmoji"}, {"emoji", "🏔"}, {"animated_emoji", json::object()}}},
      {"Poll", {{"@type", "messagePoll"}}},
  };
}

// Lays the kinds out as a grid with one row for each: its name, the view with its files at hand,
// and the same view without them. The constructor returns only when pictures and clips have
// settled, so the screen can be grabbed straight away.
class TelegramContentsScreen final : public QWidget {
 public:
  explicit TelegramContentsScreen(const QString& scratch) {
    setFixedSize(1100, 1900);
    setAutoFillBackground(true);
    setPalette(core::ui::appTheme().palette());
    // The files have to be listed before any view is made: a download that starts without its path
    // waits for good.
    writeFiles(scratch);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    grid->addWidget(heading("Downloaded"), 0, 1);
    grid->addWidget(heading("Still loading"), 0, 2);
    // Both lists come from the same function, so entry `i` is the same kind in each and one
    // heading serves the row.
    const auto loaded = contents(0);
    const auto loading = contents(100);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      // Row 0 holds the column headings, so kind 0, the photo, goes to row 1.
      const int row = int(i) + 1;
      grid->addWidget(heading(loaded[i].first), row, 0, Qt::AlignTop);
      // Even entries are drawn as outgoing and odd ones as incoming, the same in both columns, so
      // the pair in a row differs only in its files.
      grid->addWidget(view(std::int64_t(i), loaded[i].second, i % 2 == 0), row, 1,
                      Qt::AlignLeft | Qt::AlignTop);
      // Adding 100 keeps the message ids apart from those of the first column, which holds as long
      // as there are no more than 100 kinds.
      grid->addWidget(view(std::int64_t(100 + i), loading[i].second, i % 2 == 0), row, 2,
                      Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // Pictures decoded and clips opened, so that nothing shows a passing state.
    waitFor([this] {
      for (auto* picture : findChildren<conversation::PictureView*>())
        if (picture->state() == conversation::PictureView::State::loading) return false;
      // A picture only has to leave `loading`, but a clip has to reach LoadedMedia; one that does
      // not ends in the exception from `waitFor`.
      for (auto* clip : findChildren<conversation::VideoSurface*>())
        if (clip->player().mediaStatus() != QMediaPlayer::LoadedMedia) return false;
      return true;
    });
    // The length is awaited separately, as a player reports 0 until it knows the duration.
    for (auto* video : findChildren<conversation::VideoAttachment*>())
      waitFor([video] { return video->surface()->player().duration() > 0; });
  }

 private:
  QLabel* heading(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setFont(core::ui::appTheme().typography.font(core::ui::TextSize::sm, QFont::Medium));
    return label;
  }

  // Wraps the content in the smallest message the views are given here and passes it once more on
  // its own. The widget gets its parent when the grid takes it in.
  QWidget* view(std::int64_t id, const json& content, bool outgoing) {
    const json message{{"@type", "message"}, {"id", id}, {"chat_id", 1}, {"content", content}};
    return _views.attachments(message, std::nullopt, outgoing, content);
  }

  // Fills `_files` for the downloaded column. The ids have to match those of `contents(0)` and the
  // two thumbnails; a number that is left out here turns up as a file still loading.
  void writeFiles(const QString& scratch) {
    const auto save = [&](std::int64_t id, const QString& name, const QByteArray& bytes) {
      QFile out(scratch + "/" + name);
      if (out.open(QIODevice::WriteOnly)) out.write(bytes);
      _files.paths.insert(id, out.fileName());
    };
    // Draws the picture at the given size and saves it in the named format, so the views decode
    // real files.
    const auto picture = [&](std::int64_t id, const QString& name, QSize size, const char* format) {
      const QString path = scratch + "/" + name;
      landscape(size).save(path, format);
      _files.paths.insert(id, path);
    };
    // Its 400 by 300 pixels are those the message states for the larger photo size.
    picture(2, "photo.jpg", {400, 300}, "JPEG");
    picture(9, "thumb.jpg", {160, 120}, "JPEG");
    picture(11, "sticker.webp", {256, 256}, "WEBP");
    picture(12, "note.jpg", {200, 200}, "JPEG");
    const QString clip = scratch + "/clip.avi";
    writeAviClip(clip, {64, 48}, 20, 10);
    // One clip serves the video, the video note and the animation. At 64 by 48 it has the 4:3
    // shape that the messages state for the video, 320 by 240, and the animation, 240 by 180.
    for (std::int64_t id : {3, 4, 8}) _files.paths.insert(id, clip);
    const QString voice = scratch + "/voice.wav";
    writeWavClip(voice, {}, {}, 7);
    _files.paths.insert(5, voice);
    // The contents are filler. The document has exactly the 48,213 bytes that its message states,
    // while the audio below has 1,000 against a stated 3,400,000, so a size taken from the disk
    // would differ from the message's.
    save(6, "Trip plan.pdf", QByteArray(48'213, 'x'));
    save(7, "Summit song.mp3", QByteArray(1'000, 'x'));
    writeTgsSticker(scratch + "/star.tgs");
    _files.paths.insert(10, scratch + "/star.tgs");
  }

  // The members down to `_opener` come before `_views`, which is given references to them and so
  // has to be built after them and destroyed before them.
  ScreenFiles _files;
  SilentLogger _logger;
  ManualClock _clock{core::Clock::TimePoint{}};
  platform::RecordingUrlOpener _opener;
  telegram::MessageContentViews _views{telegram::MessageContentServices{
      [this]() -> telegram::FileDownloader& { return _files; },
      {[](std::int64_t id) -> QCoro::Task<std::optional<json>> {
         // Any custom emoji id resolves to a sticker that carries the same id, and the function
         // after it draws a square landscape of the requested size whatever sticker it gets. The
         // emoji "5" in the photo's caption is thus served without a download.
         co_return json{{"@type", "sticker"}, {"custom_emoji_id", std::to_string(id)}};
       },
       [](json, int size) -> QCoro::Task<QImage> { co_return landscape({size, size}); }},
      _logger,
      _clock,
      _opener}};
};

const ScreenRegistration contentsScreen("telegram_message_contents", [](const QString& scratch) {
  return std::make_unique<TelegramContentsScreen>(scratch);
});

}  // namespace
}  // namespace lumra::testing
