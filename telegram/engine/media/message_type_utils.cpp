/*
 * Builds TDLib input message JSON from local files and from raw image bytes. A file is classed by
 * its extension and then by whether it really decodes or loads; whatever fails that test becomes a
 * document. fileToInputMessageContent chooses the builder by that class, while
 * imageToInputMessageContent saves its bytes to the temp folder and goes straight to the photo
 * builder. The photo, video and audio builders probe the file again for their own fields. They set
 * no caption; changeCaption puts one in or takes it out afterwards.
 */
#include "telegram/engine/media/message_type_utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "telegram/engine/media/media_probe.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

using nlohmann::json;

namespace {

json inputFile(const QString& path) {
  return {{"@type", "inputFileLocal"}, {"path", path.toStdString()}};
}

// "clip.MP4" gives "mp4". Without a dot the whole path comes back in lower case, so "/tmp/README"
// matches none of the type lists.
QString extensionOf(const QString& path) {
  const auto dot = path.lastIndexOf('.');
  return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}

}  // namespace

// The enumerator's value is the index, so the names must keep the order of MediaType; an
// enumerator added without a name here would read past the array.
QString toString(MediaType type) {
  static const char* names[] = {"image", "video", "audio", "document"};
  return QStringLiteral("_MediaType.") + names[static_cast<int>(type)];
}

MessageTypeUtils::MessageTypeUtils(QString tempFolder) : _tempFolder(std::move(tempFolder)) {}

QCoro::Task<MediaType> MessageTypeUtils::getMediaType(QString file) {
  static const QStringList images{"png", "jpg", "jpeg", "webp", "gif", "bmp", "tiff", "svg"};
  static const QStringList videos{"mp4", "avi", "mov", "wmv", "flv", "webm", "mkv", "m4v", "3gp"};
  static const QStringList audios{"mp3", "wav", "aac", "ogg", "flac", "m4a", "wma", "opus"};
  const QString extension = extensionOf(file);
  // Each co_await stands alone in its statement (g++ 12 mishandles larger ones).
  if (images.contains(extension)) {
    // Tests whether there is a result, not whether the size is filled. A readable file in a format
    // no decoder here knows yields an empty size and still counts as an image; only a failed read
    // makes it a document.
    const auto size = co_await readImageSize(file);
    if (size) co_return MediaType::image;
  } else if (videos.contains(extension)) {
    const auto probe = co_await probeWithPlayer(file);
    if (probe) co_return MediaType::video;
  } else if (audios.contains(extension)) {
    const auto probe = co_await probeWithPlayer(file);
    if (probe) co_return MediaType::audio;
  }
  co_return MediaType::document;
}

QCoro::Task<json> MessageTypeUtils::fileToInputMessageContent(QString file) const {
  const MediaType type = co_await getMediaType(file);
  switch (type) {
    case MediaType::image: {
      const json content = co_await toMessagePhoto(file);
      co_return content;
    }
    case MediaType::video: {
      const json content = co_await toMessageVideo(file);
      co_return content;
    }
    case MediaType::audio: {
      const json content = co_await toMessageAudio(file);
      co_return content;
    }
    case MediaType::document:
      break;
  }
  co_return toMessageDocument(file);
}

QCoro::Task<json> MessageTypeUtils::imageToInputMessageContent(QByteArray bytes) const {
  const QString file = co_await saveFile(std::move(bytes));
  const json content = co_await toMessagePhoto(file);
  co_return content;
}

QCoro::Task<QString> MessageTypeUtils::saveFile(QByteArray bytes) const {
  if (!QDir().mkpath(_tempFolder))
    throw std::runtime_error("cannot create " + _tempFolder.toStdString());
  // Two pastes in one millisecond each get a file of their own.
  const QString stem = _tempFolder + "/" + QString::number(QDateTime::currentMSecsSinceEpoch());
  // NewOnly checks and creates in one step, so two savers can't claim the same name. With a stem
  // ending in 1700 the names tried are 1700.png, 1700-1.png, 1700-2.png.
  for (int attempt = 0;; ++attempt) {
    const QString path = attempt == 0 ? stem + ".png" : QStringLiteral("%1-%2.png").arg(stem).arg(attempt);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // Only a name already taken leads to another try. Any other failure, such as a folder
      // without write access, has to throw, or the loop would go on without end.
      if (file.exists()) continue;
      throw std::runtime_error("cannot write " + path.toStdString());
    }
    // The write may only fill a buffer; flushing brings a full disk to light before the path is
    // handed out.
    if (file.write(bytes) != bytes.size() || !file.flush())
      throw std::runtime_error("cannot write " + path.toStdString());
    co_return path;
  }
}

// Works on its own copy and returns it, so the caller must use the result. An empty string still
// sets a caption, with empty text; only nullopt removes the key. Content of another type throws
// before anything is changed.
json MessageTypeUtils::changeCaption(json content, const std::optional<QString>& text) {
  if (!td::typeIsOneOf(content, {"inputMessageVideo", "inputMessagePhoto", "inputMessageDocument",
                                 "inputMessageAudio"}))
    throw std::invalid_argument("Invalid content type");
  if (const auto caption = toFormattedText(text))
    content["caption"] = *caption;
  else
    content.erase("caption");
  return content;
}

std::optional<json> MessageTypeUtils::toFormattedText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // The entity list stays empty because no markup is parsed here: "**bold**" keeps its asterisks
  // in the text.
  return json{{"@type", "formattedText"}, {"text", text->toStdString()}, {"entities", json::array()}};
}

QCoro::Task<json> MessageTypeUtils::toMessagePhoto(QString file) {
  const auto decoded = co_await readImageSize(file);
  // A default QSize is -1 by -1, so both a failed read and an unknown format end as 0 by 0 after
  // the clamp below.
  const QSize size = decoded.value_or(QSize());
  co_return json{{"@type", "inputMessagePhoto"},
                 {"photo", inputFile(file)},
                 {"added_sticker_file_ids", json::array()},
                 {"width", std::max(0, size.width())},
                 {"height", std::max(0, size.height())},
                 {"show_caption_above_media", false},
                 {"has_spoiler", false}};
}

// A failed probe doesn't fail the message: duration, width and height become 0. The division drops
// the fraction, so 1999 ms is given as 1 second.
QCoro::Task<json> MessageTypeUtils::toMessageVideo(QString file) {
  const auto probed = co_await probeWithPlayer(file);
  const PlayerProbe probe = probed.value_or(PlayerProbe{});
  co_return json{{"@type", "inputMessageVideo"},
                 {"video", inputFile(file)},
                 {"start_timestamp", 0},
                 {"added_sticker_file_ids", json::array()},
                 {"duration", probe.durationMs / 1000},
                 {"width", std::max(0, probe.videoSize.width())},
                 {"height", std::max(0, probe.videoSize.height())},
                 {"supports_streaming", false},
                 {"show_caption_above_media", false},
                 {"has_spoiler", false}};
}

// A file the player can't load still yields content, with title and performer as empty strings.
QCoro::Task<json> MessageTypeUtils::toMessageAudio(QString file) {
  const auto probed = co_await probeWithPlayer(file);
  const PlayerProbe probe = probed.value_or(PlayerProbe{});
  co_return json{{"@type", "inputMessageAudio"},
                 {"audio", inputFile(file)},
                 {"duration", 0},
                 {"title", probe.title.toStdString()},
                 {"performer", probe.artist.toStdString()}};
}

// Never opens the file, which lets it serve as the fallback for one that could be neither decoded
// nor loaded.
json MessageTypeUtils::toMessageDocument(const QString& file) {
  return {{"@type", "inputMessageDocument"},
          {"document", inputFile(file)},
          {"disable_content_type_detection", false}};
}

}  // namespace lumra::telegram
