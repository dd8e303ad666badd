#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::whatsapp {

// A downloaded media file as the page returns it.
struct MessageMediaWithDataModel {
  QString mimeType;
  // The file's bytes in standard base64.
  QString data;
  std::optional<QString> filename;
  std::optional<qint64> filesize;

  static MessageMediaWithDataModel fromMap(const nlohmann::json& map);

  // The page's file name, else `name` with the extension of the MIME type ("audio/ogg;
  // codecs=opus" → "ogg"), reduced to its last component so the file stays inside the media
  // folder; FormatError when that leaves "", "." or "..".
  QString getFormattedFilename(const QString& name) const;

  bool operator==(const MessageMediaWithDataModel&) const = default;
};

// The same media once stored as a file by the worker.
struct MessageMediaModel {
  QString mimeType;
  QString path;
  std::optional<QString> filename;
  std::optional<qint64> filesize;

  bool operator==(const MessageMediaModel&) const = default;
};

}  // namespace lumra::whatsapp
