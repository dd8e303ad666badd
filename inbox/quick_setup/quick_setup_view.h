#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "inbox/quick_setup/quick_setup_wm.h"
#include "inbox/settings/contacts_access.h"
#include "inbox/settings/login_view_factory.h"

namespace lumra::inbox {

class ImessageQuickSetupView;
class MessengerReadyStatus;

// What the first-run screen reads from the scopes.
struct QuickSetupServices {
  core::AnalyticsRepository& analytics;
  core::OnboardingRepository& onboarding;
  core::ChatModulesAggregator& aggregator;
  ContactsAccess& contacts;
  LoginViewFactory loginViews;
};

// The first-run screen: the app's title, an accordion of the iMessage permissions and the
// WhatsApp and Telegram sign-ins with a ready check per messenger, and "Start using Lumra".
class QuickSetupView final : public QWidget {
  Q_OBJECT

 public:
  // `close` takes the screen off the screen; it runs after the current event.
  QuickSetupView(QuickSetupServices services, std::function<void()> close,
                 QWidget* parent = nullptr);
  ~QuickSetupView() override;

  QuickSetupWm& wm() { return _wm; }
  // The accordion headers, in order: iMessage, WhatsApp, Telegram.
  const std::vector<MessengerReadyStatus*>& headers() const { return _headers; }
  ImessageQuickSetupView* imessageStep() const { return _imessageStep; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildAccordion(const QuickSetupServices& services);

  QuickSetupWm _wm;
  std::vector<MessengerReadyStatus*> _headers;
  ImessageQuickSetupView* _imessageStep = nullptr;
  std::vector<core::Subscription> _flags;
};

}  // namespace lumra::inbox
