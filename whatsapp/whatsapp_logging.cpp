/*
 * Defines the WhatsApp log categories, whose shared "lumra.whatsapp" prefix lets one filter rule
 * cover them all.
 */
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

Q_LOGGING_CATEGORY(lcDevTools, "lumra.whatsapp.devtools")
Q_LOGGING_CATEGORY(lcBrowserProvisioning, "lumra.whatsapp.provisioning")
Q_LOGGING_CATEGORY(lcPageDriver, "lumra.whatsapp.driver")
Q_LOGGING_CATEGORY(lcWhatsappModule, "lumra.whatsapp.module")

}  // namespace lumra::whatsapp
