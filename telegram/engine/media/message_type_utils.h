#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

// The kinds an attached file is sent as.
enum class MediaType { image, video, audio, document };
QString toString(MediaType type);

// Turns attached files and pasted image bytes into TDLib input contents, and captions them.
class MessageTypeUtils {
 public:
  // Pasted images are written into `tempFolder`; nothing there is removed, since a message
  // still pending may need its file.
  explicit MessageTypeUtils(QString tempFolder);

  QCoro::Task<nlohmann::json> fileToInputMessageContent(QString file) const;
  // Fails when the folder or the file cannot be written.
  QCoro::Task<nlohmann::json> imageToInputMessageContent(QByteArray bytes) const;
  QCoro::Task<QString> saveFile(QByteArray bytes) const;

  // `content` with its caption replaced; throws std::invalid_argument("Invalid content type")
  // for anything but a photo, video, document or audio content.
  static nlohmann::json changeCaption(nlohmann::json content, const std::optional<QString>& text);
  static std::optional<nlohmann::json> toFormattedText(const std::optional<QString>& text);

  static QCoro::Task<nlohmann::json> toMessagePhoto(QString file);
  static QCoro::Task<nlohmann::json> toMessageVideo(QString file);
  static QCoro::Task<nlohmann::json> toMessageAudio(QString file);
  static nlohmann::json toMessageDocument(const QString& file);
  // By extension, then checked by decoding; whatever fails the check is a document.
  static QCoro::Task<MediaType> getMediaType(QString file);

 private:
  QString _tempFolder;
};

}  // namespace lumra::telegram
