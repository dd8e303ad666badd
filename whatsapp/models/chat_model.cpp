/*
 * Builds chats, their group data and participants from the page's JSON. Each fromMap() names its
 * keys and says through the FieldReader whether a field is required, may be absent or has a
 * default.
 */
#include "whatsapp/models/chat_model.h"

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

// Only the id must be present; a missing admin flag means an ordinary member.
ParticipantModel ParticipantModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "ParticipantModel");
  return ParticipantModel{.id = reader.required<WidModel>("id", widHook),
                          .isAdmin = reader.orDefault("isAdmin", false),
                          .isSuperAdmin = reader.orDefault("isSuperAdmin", false)};
}

GroupMetadataModel GroupMetadataModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "GroupMetadataModel");
  return GroupMetadataModel{
      .participants = reader.required<std::vector<ParticipantModel>>("participants"),
      .isParentGroup = reader.orDefault("isParentGroup", false),
      .parentGroup = reader.optional<QString>("parentGroup")};
}

// Two keys differ from their members: the title comes from "formattedTitle" and the timestamp from
// "t". The defaults repeat the member initializers and should change together with them.
ChatModel ChatModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "ChatModel");
  return ChatModel{.id = reader.required<WidModel>("id", widHook),
                   .lastMessage = reader.optional<MessageModel>("lastMessage"),
                   .title = reader.optional<QString>("formattedTitle"),
                   .groupMetadata = reader.optional<GroupMetadataModel>("groupMetadata"),
                   .timestamp = reader.optional<QDateTime>("t"),
                   .muteExpiration = reader.orDefault<qint64>("muteExpiration", -1),
                   .unreadCount = reader.orDefault<qint64>("unreadCount", 0)};
}

// Presence of `parentGroup` counts, not its text. Without group metadata the answer is false.
bool ChatModel::isCommunityChat() const {
  return groupMetadata && (groupMetadata->isParentGroup || groupMetadata->parentGroup);
}

QDebug operator<<(QDebug debug, const ChatModel& chat) {
  // Restores the caller's spacing, which nospace() changes.
  const QDebugStateSaver saver(debug);
  debug.nospace() << "ChatModel(" << chat.id.serialized << ", group " << chat.isGroup() << ')';
  return debug;
}

}  // namespace lumra::whatsapp
