/*
 * Reads a contact from the page's JSON and picks the name to show for it. The name lookup runs
 * from the most specific source to the id, so displayName() has an answer even for a contact
 * without names.
 */
#include "whatsapp/models/contact_model.h"

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

// Only the id is required. An absent flag reads as false, while an absent text stays
// distinguishable from an empty one.
ContactModel ContactModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "ContactModel");
  return ContactModel{.id = reader.required<WidModel>("id", widHook),
                      .number = reader.optional<QString>("number"),
                      .isBusiness = reader.orDefault("isBusiness", false),
                      .isEnterprise = reader.orDefault("isEnterprise", false),
                      .isGroup = reader.orDefault("isGroup", false),
                      .isMe = reader.orDefault("isMe", false),
                      .isMyContact = reader.orDefault("isMyContact", false),
                      .isUser = reader.orDefault("isUser", false),
                      .isWAContact = reader.orDefault("isWAContact", false),
                      .isBlocked = reader.orDefault("isBlocked", false),
                      .pushname = reader.optional<QString>("pushname"),
                      .sectionHeader = reader.optional<QString>("sectionHeader"),
                      .statusMute = reader.orDefault("statusMute", false),
                      .type = reader.optional<QString>("type"),
                      .labels = reader.optional<QStringList>("labels"),
                      .name = reader.optional<QString>("name"),
                      .shortName = reader.optional<QString>("shortName"),
                      .verifiedLevel = reader.optional<nlohmann::json>("verifiedLevel"),
                      .verifiedName = reader.optional<nlohmann::json>("verifiedName")};
}

// Presence decides, not content: a name that is present but empty still ends the search.
std::optional<QString> ContactModel::optionalName() const {
  if (name) return name;
  if (shortName) return shortName;
  return pushname;
}

QString ContactModel::displayName() const {
  // With no name at all and an id whose user part is "123", this gives "123"; the serialized id is
  // used only when the user part is absent.
  return optionalName().value_or(id.user.value_or(id.serialized));
}

}  // namespace lumra::whatsapp
