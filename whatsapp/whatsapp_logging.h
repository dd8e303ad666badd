#pragma once

#include <QLoggingCategory>

namespace lumra::whatsapp {

// The DevTools connection to the headless browser and the browser processes.
Q_DECLARE_LOGGING_CATEGORY(lcDevTools)
// Fetching and installing the browser.
Q_DECLARE_LOGGING_CATEGORY(lcBrowserProvisioning)
// The page driver and its worker; their lines go to standard output, not the app's log.
Q_DECLARE_LOGGING_CATEGORY(lcPageDriver)
// The WhatsApp repositories of the app.
Q_DECLARE_LOGGING_CATEGORY(lcWhatsappModule)

}  // namespace lumra::whatsapp
