/*
 * Decodes a reaction from the page's JSON through FieldReader, with hooks that bring nested keys
 * and ids into the form the field types accept. The object under "id" is read twice, once for
 * isFromMe and once for chatId. Every field is required, so one that is missing fails the whole
 * reaction.
 */
#include "whatsapp/models/reaction_model.h"

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {
namespace {

// The reaction's own key object under "id" also tells who reacted and in which chat.
const nlohmann::json* reactionKey(const nlohmann::json& raw) {
  if (raw.is_null()) return nullptr;
  if (!raw.is_object()) throw core::TypeError("expected a key object");
  return &raw;
}

// Lenient about content: a null key, or a "fromMe" that is absent or not a boolean, counts as
// false. Only a key that is neither null nor an object throws.
nlohmann::json isFromMeHook(const nlohmann::json& raw) {
  const auto* key = reactionKey(raw);
  if (!key) return false;
  const auto fromMe = key->find("fromMe");
  return fromMe != key->end() && fromMe->is_boolean() && fromMe->get<bool>();
}

nlohmann::json chatIdHook(const nlohmann::json& raw) {
  const auto* key = reactionKey(raw);
  // Null makes the required read fail, so a reaction without a chat is rejected as
  // "ReactionModel.id: missing".
  if (!key || !key->contains("remote")) return nullptr;
  const auto& remote = (*key)["remote"];
  if (remote.is_object()) {
    const auto serialized = remote.find("_serialized");
    if (serialized == remote.end()) return nullptr;
    if (!serialized->is_string()) throw core::TypeError("\"_serialized\" is not text");
    // Passing the text alone makes widHook derive user and server from it, ignoring the object's
    // other fields.
    return widHook(*serialized);
  }
  return widHook(remote);
}

}  // namespace

ReactionModel ReactionModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "ReactionModel");
  return ReactionModel{.id = reader.required<MessageId>("msgKey", messageIdHook),
                       .reactionType = reader.required<QString>("reactionText"),
                       .read = reader.required<bool>("read"),
                       .messageId = reader.required<MessageId>("parentMsgKey", messageIdHook),
                       .senderId = reader.required<WidModel>("senderUserJid", widHook),
                       .isFromMe = reader.required<bool>("id", isFromMeHook),
                       .chatId = reader.required<WidModel>("id", chatIdHook)};
}

}  // namespace lumra::whatsapp
