/*
 * Adds the engine's own English texts to the core catalogue it derives from, one addText call for
 * each table row.
 */
#include "telegram/engine/l10n/message_lookup.h"

#include <utility>

namespace lumra::telegram {

namespace {
// Each name must equal the key its getter in S passes: "gift" finds "Gift", while a misspelt name
// makes S::text return the key.
const std::pair<const char*, const char*> kEngineOnlyTexts[] = {
    {"checklist", "Checklist"},
    {"checklistTasksAdded", "Checklist tasks added"},
    {"checklistTasksDone", "Checklist tasks done"},
    {"directMessagePriceChanged", "Direct message price changed"},
    {"gift", "Gift"},
    {"groupCall", "Group call"},
    {"paidMessagePriceChanged", "Paid message price changed"},
    {"paidMessagesRefunded", "Paid messages refunded"},
    {"refundedUpgradedGift", "Refunded upgraded gift"},
    {"upgradedGift", "Upgraded gift"},
};
}  // namespace

MessageLookup::MessageLookup() {
  for (const auto& [name, text] : kEngineOnlyTexts)
    addText(QString::fromLatin1(name), QString::fromUtf8(text));
}

}  // namespace lumra::telegram
