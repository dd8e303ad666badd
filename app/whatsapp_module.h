#pragma once

#include <QString>
#include <memory>

#include "app/root_dependency.h"
#include "conversation/chat/conversation_services.h"
#include "inbox/chats/wa_loading_wm.h"
#include "whatsapp/browser/chromium_utils.h"
#include "whatsapp/client/whatsapp_options.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::app {

// The WhatsApp module over the root scope's stores: its state in `supportFolder`, the browser
// and its profile in `cacheFolder`, the browser fetched as `chromium` says and the web client
// at `web`. Its failures go to the app log.
std::unique_ptr<whatsapp::WhatsappChatModule> whatsappModule(
    RootDependency& scope, const QString& supportFolder, const QString& cacheFolder,
    whatsapp::ChromiumDownloadSettings chromium, whatsapp::WhatsappWebSettings web = {});

// The WhatsApp share of the chats page's first-load bar; none when the aggregator has no real
// WhatsApp module (a run over fake modules).
std::function<std::unique_ptr<inbox::WaLoadingWm>()> whatsappLoading(
    core::ChatModulesAggregator& aggregator);

// Registers the WhatsApp chat page with the chat pane over `services`, which must outlive the
// registry's use; nothing when the aggregator has no real WhatsApp module.
void registerWhatsappChatPage(RootDependency& scope, conversation::ConversationServices& services);

}  // namespace lumra::app
