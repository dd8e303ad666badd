/*
 * Chooses the sign-in view for a messenger by its id and the actual type of its module.
 */
#include "app/login_views.h"

#include "telegram/module/sign_in/telegram_safe_login_view.h"
#include "telegram/module/tg_chat_module.h"
#include "whatsapp/login/whatsapp_login_view.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::app {

inbox::LoginViewFactory loginViews(core::ChatModulesAggregator& aggregator,
                                   core::AnalyticsRepository& analytics) {
  return [&aggregator, &analytics](core::MessengerId messengerId, bool showLogoutButton,
                                   QWidget* parent) -> QWidget* {
    // Looked up on every call, so the choice follows the module the aggregator has at that time.
    auto* module = aggregator.getModuleByMessengerId(messengerId);
    if (messengerId == core::MessengerId::telegram && dynamic_cast<telegram::TgChatModule*>(module))
      return new telegram::TelegramSafeLoginView(aggregator, analytics, showLogoutButton, parent);
    if (messengerId == core::MessengerId::whatsapp &&
        dynamic_cast<whatsapp::WhatsappChatModule*>(module))
      return new whatsapp::WhatsappLoginView(aggregator, analytics, showLogoutButton, parent);
    // Reached for other messengers, iMessage for example, and for modules of another type; callers
    // must handle null.
    return nullptr;
  };
}

}  // namespace lumra::app
