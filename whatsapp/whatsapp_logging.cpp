#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

Q_LOGGING_CATEGORY(lcDevTools, "lumra.whatsapp.devtools")
Q_LOGGING_CATEGORY(lcBrowserProvisioning, "lumra.whatsapp.provisioning")

}  // namespace lumra::whatsapp
