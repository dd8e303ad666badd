#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "telegram/engine/providers/tdlib_data_updates_provider.h"
#include "telegram/engine/providers/tdlib_request_wrappers.h"

namespace lumra::telegram {

// Passes one kind of TDLib entity update on as its entity ("updateUser" → its "user").
class TdlibEntityUpdatesProvider : public TdlibDataUpdatesProvider<TdObject> {
 public:
  TdlibEntityUpdatesProvider(QString name, std::string updateType, std::string field)
      : TdlibDataUpdatesProvider(std::move(name)),
        _updateType(std::move(updateType)),
        _field(std::move(field)) {}

 protected:
  void updatesListener(const TdObject& object) override;

 private:
  std::string _updateType;
  std::string _field;
};

class UsersProvider : public TdlibEntityUpdatesProvider,
                      public TdlibUpdatesProviderTypicalWrappers<UsersProvider> {
 public:
  UsersProvider() : TdlibEntityUpdatesProvider("UsersProvider", "updateUser", "user") {}

  QCoro::Task<nlohmann::json> getUser(std::int64_t userId);
  QCoro::Task<nlohmann::json> getMe();
  // `deviceToken` is a deviceTokenFirebaseCloudMessaging; yields the pushReceiverId.
  QCoro::Task<nlohmann::json> registerDevice(nlohmann::json deviceToken);
  // The user behind a public user name or phone number; nothing for a group or channel, and
  // nothing on any failure.
  QCoro::Task<std::optional<std::int64_t>> findUserIdByUsername(std::string username);
  QCoro::Task<std::optional<std::int64_t>> findUserIdByPhoneNumber(std::string phoneNumber);
};

class BasicGroupsProvider : public TdlibEntityUpdatesProvider {
 public:
  BasicGroupsProvider()
      : TdlibEntityUpdatesProvider("BasicGroupsProvider", "updateBasicGroup", "basic_group") {}
};

class SupergroupsProvider : public TdlibEntityUpdatesProvider,
                            public TdlibUpdatesProviderTypicalWrappers<SupergroupsProvider> {
 public:
  SupergroupsProvider()
      : TdlibEntityUpdatesProvider("SupergroupsProvider", "updateSupergroup", "supergroup") {}

  QCoro::Task<nlohmann::json> getSupergroupMembers(std::int64_t supergroupId, int offset,
                                                   int limit);
};

class SecretChatsProvider : public TdlibEntityUpdatesProvider {
 public:
  SecretChatsProvider()
      : TdlibEntityUpdatesProvider("SecretChatsProvider", "updateSecretChat", "secret_chat") {}
};

class StickersProvider : public TdlibEntityUpdatesProvider,
                         public TdlibUpdatesProviderTypicalWrappers<StickersProvider> {
 public:
  StickersProvider()
      : TdlibEntityUpdatesProvider("StickersProvider", "updateStickerSet", "sticker_set") {}

  // The custom emoji's sticker; nothing when TDLib does not know the id.
  QCoro::Task<std::optional<nlohmann::json>> getCustomEmoji(std::int64_t customEmojiId);
};

}  // namespace lumra::telegram
