/*
 * Finds the local file of a message's media through a JSON record in the preferences, or has the
 * client download it. getCachedMedia reads the record under keyOf's key, parses it with fromJson
 * and answers it only while its file exists; otherwise it awaits the download and writes a new
 * record over the old one with toJson. The key and the JSON fields must stay as they are, or
 * records written earlier are no longer found.
 */
#include "whatsapp/module/wa_media_cache_repository.h"

#include <QFile>

#include "core/json_support.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

nlohmann::ordered_json CachedMedia::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["path"] = path.toStdString();
  json["filename"] = filename ? nlohmann::ordered_json(filename->toStdString()) : nullptr;
  json["filesize"] = filesize ? nlohmann::ordered_json(*filesize) : nullptr;
  return json;
}

CachedMedia CachedMedia::fromJson(const nlohmann::json& map) {
  const FieldReader reader(map, "CachedMedia");
  return CachedMedia{.path = reader.required<QString>("path"),
                     .filename = reader.optional<QString>("filename"),
                     .filesize = reader.optional<qint64>("filesize")};
}

WaMediaCacheRepository::WaMediaCacheRepository(WhatsappClient& client, QString mediaFolder,
                                               QSettings& preferences)
    : _client(client), _mediaFolder(std::move(mediaFolder)), _preferences(preferences) {}

QString WaMediaCacheRepository::keyOf(const MessageId& messageId) {
  return QStringLiteral("media_") + messageId.serialized;
}

QCoro::Task<CachedMedia> WaMediaCacheRepository::getCachedMedia(MessageId messageId) {
  const auto key = keyOf(messageId);
  const auto stored = _preferences.value(key);
  // A key that was never stored gives an invalid QVariant, which is no string, and so leads to the
  // download.
  if (stored.typeId() == QMetaType::QString) {
    auto cached = CachedMedia::fromJson(nlohmann::json::parse(stored.toString().toStdString()));
    if (QFile::exists(cached.path)) co_return cached;
  }
  // The preferences outlive this cache, which may go while the page downloads.
  auto& preferences = _preferences;
  const auto media = co_await _client.downloadMessageMedia(messageId.serialized, _mediaFolder);
  const CachedMedia cached{
      .path = media.path, .filename = media.filename, .filesize = media.filesize};
  // Reached only when the download did not throw, so a failed one leaves the preferences
  // unchanged.
  preferences.setValue(key, QString::fromStdString(cached.toJson().dump()));
  co_return cached;
}

}  // namespace lumra::whatsapp
