#pragma once

#include <QString>
#include <memory>

#include "app/root_dependency.h"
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

}  // namespace lumra::app
