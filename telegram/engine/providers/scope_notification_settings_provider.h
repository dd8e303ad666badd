#pragma once

#include <nlohmann/json.hpp>
#include <variant>

#include "core/completer.h"
#include "telegram/engine/providers/tdlib_streamed_data_provider.h"

namespace lumra::telegram {

// The default notification settings (TDLib scopeNotificationSettings) of the three chat scopes.
struct AllScopesNotificationSettings {
  nlohmann::json channels;
  nlohmann::json groups;
  nlohmann::json privateChats;
  bool operator==(const AllScopesNotificationSettings&) const = default;
};

struct AllScopesNotificationSettingsNotReady {
  bool operator==(const AllScopesNotificationSettingsNotReady&) const = default;
};

using AllScopesNotificationSettingsState =
    std::variant<AllScopesNotificationSettingsNotReady, AllScopesNotificationSettings>;

// Loads the three scopes' settings once the account is authorised and keeps them current.
class ScopeNotificationSettingsProvider
    : public TdlibStreamedDataProvider<AllScopesNotificationSettingsState> {
 public:
  ScopeNotificationSettingsProvider()
      : TdlibStreamedDataProvider("ScopeNotificationSettingsProvider") {}

  // Throws TdlibCoreException when one of the three does not load; the state stays as it was.
  QCoro::Task<> onAuthorized() override;

  // Completes with the first loaded settings.
  core::Completer<AllScopesNotificationSettings> initialStateFuture() const {
    return _initialState;
  }

 protected:
  AllScopesNotificationSettingsState initialState() const override {
    return AllScopesNotificationSettingsNotReady{};
  }
  void updatesListener(const TdObject& update) override;

 private:
  core::Completer<AllScopesNotificationSettings> _initialState;
};

}  // namespace lumra::telegram
