#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/observable.h"
#include "whatsapp/browser/chrome_download_status.h"
#include "whatsapp/models/client_info_model.h"

namespace lumra::whatsapp {

class WhatsappChatModule;
class WhatsappClient;

// What the WhatsApp sign-in view shows: the module's status, the client's QR text, the latest
// browser-download status since the view opened, and the signed-in account, kept until the
// status leaves ready. GUI thread only.
class WhatsappLoginViewWm {
 public:
  WhatsappLoginViewWm(core::ChatModulesAggregator& aggregator,
                      core::AnalyticsRepository& analytics);
  ~WhatsappLoginViewWm();

  // `onChange` runs after every change of what is shown.
  void init(std::function<void()> onChange);
  void dispose();

  core::ChatModuleStatus status() const;
  // Why the latest start failed, shown with the status none.
  std::optional<QString> startError() const;
  std::optional<QString> qrCode() const;
  const std::optional<ChromeDownloadStatus>& downloadStatus() const { return _download; }
  const std::optional<ClientInfoModel>& account() const { return _account; }

  // The signed-in account, asked of the client only while none is kept.
  QCoro::Task<ClientInfoModel> getMe();
  QCoro::Task<> logout();
  // Starts the module again without waiting for it.
  void reinitializeWhatsappChatModule();

 private:
  void onStatusChanged();
  void followClient();
  void changed() const;

  core::ChatModulesAggregator& _aggregator;
  core::AnalyticsRepository& _analytics;
  WhatsappChatModule& _module;
  std::function<void()> _onChange;
  core::Subscription _status;
  core::Subscription _qr;
  core::Subscription _downloads;
  WhatsappClient* _followed = nullptr;
  std::optional<ChromeDownloadStatus> _download;
  std::optional<ClientInfoModel> _account;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
