#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "whatsapp/models/message_id.h"

namespace lumra::whatsapp {

class WhatsappClient;

// One downloaded media file, as remembered in the preferences.
struct CachedMedia {
  QString path;
  std::optional<QString> filename{};
  std::optional<qint64> filesize{};

  // {"path", "filename", "filesize"}, absent values as null.
  nlohmann::ordered_json toJson() const;
  // "path" must be text; the others may be null. FormatError otherwise.
  static CachedMedia fromJson(const nlohmann::json& map);

  bool operator==(const CachedMedia&) const = default;
};

// The local file of a message's media: downloaded by the page into the media folder on first
// request, then answered from the file, also after a restart, through an entry per message in
// the preferences. GUI thread only.
class WaMediaCacheRepository {
 public:
  WaMediaCacheRepository(WhatsappClient& client, QString mediaFolder, QSettings& preferences);

  // The stored record while its file exists; else a new download ("Message media not found"
  // for a message without downloadable media, which stores nothing).
  QCoro::Task<CachedMedia> getCachedMedia(MessageId messageId);

  static QString keyOf(const MessageId& messageId);

 private:
  WhatsappClient& _client;
  QString _mediaFolder;
  QSettings& _preferences;
};

}  // namespace lumra::whatsapp
