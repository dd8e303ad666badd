/*
 * Hashes scheduled messages and scheduling requests and converts both to and from JSON. Writing
 * goes through the to_json overloads, which the header's serializers call; reading goes through
 * the from_json functions, which look each field up by key. The two directions spell the keys
 * separately, so a renamed key must change in both.
 */
#include "core/chat_model/send_later_message.h"

#include <QHashFunctions>

#include "core/chat_model/custom_date_time_mapper.h"
#include "core/json_support.h"

namespace lumra::core {
namespace {

size_t hashOptionalId(const std::optional<UnifiedObjectId>& id) {
  // Equal values must hash equally: absent ids all give 0, and a present id that also hashes to 0
  // only costs a further comparison.
  return id ? qHash(*id) : 0;
}

nlohmann::json optionalIdJson(const std::optional<UnifiedObjectId>& id) {
  return id ? nlohmann::json(*id) : nlohmann::json(nullptr);
}

std::optional<UnifiedObjectId> optionalId(const nlohmann::json& object, const char* key) {
  const auto* field = optionalField(object, key);
  if (!field) return std::nullopt;
  return field->get<UnifiedObjectId>();
}

}  // namespace

// Covers the fields operator== compares. position() throws for a value outside the enumeration,
// which noexcept turns into termination, so status and type must hold real enumerators.
size_t qHash(const SendLaterMessageEntity& entity, size_t seed) noexcept {
  return qHashMulti(seed, entity.messageId, entity.dialogId, entity.messageText, entity.sendDate,
                    position(entity.status), position(entity.type),
                    hashOptionalId(entity.sendIfNewerThanMessageId));
}

size_t qHash(const CreateSendLaterMessageDto& dto, size_t seed) noexcept {
  return qHashMulti(seed, dto.dialogId, dto.messageText, dto.sendDate, position(dto.type),
                    hashOptionalId(dto.sendIfNewerThanMessageId));
}

void to_json(nlohmann::json& j, const SendLaterMessageEntity& entity) {
  // Every inner list is a pair starting with a string, which makes the library build an object
  // instead of an array.
  j = {{"messageId", entity.messageId},
       {"dialogId", entity.dialogId},
       {"messageText", entity.messageText},
       {"sendDate", CustomDateTimeMapper::encode(entity.sendDate)},
       {"status", entity.status},
       {"type", entity.type},
       {"sendIfNewerThanMessageId", optionalIdJson(entity.sendIfNewerThanMessageId)}};
}

void to_json(nlohmann::json& j, const CreateSendLaterMessageDto& dto) {
  j = {{"dialogId", dto.dialogId},
       {"messageText", dto.messageText},
       {"sendDate", CustomDateTimeMapper::encode(dto.sendDate)},
       {"type", dto.type},
       {"sendIfNewerThanMessageId", optionalIdJson(dto.sendIfNewerThanMessageId)}};
}

}  // namespace lumra::core

namespace nlohmann {

using namespace lumra::core;

// Returning the value lets get() build it in one step, with no default-constructed entity to fill
// in.
SendLaterMessageEntity adl_serializer<SendLaterMessageEntity>::from_json(const json& j) {
  const auto* type = optionalField(j, "type");
  return {
      .messageId = requiredField(j, "messageId").get<UnifiedObjectId>(),
      .dialogId = requiredField(j, "dialogId").get<UnifiedObjectId>(),
      .messageText = requiredField(j, "messageText").get<QString>(),
      .sendDate = CustomDateTimeMapper::decode(requiredField(j, "sendDate")),
      .status = requiredField(j, "status").get<SendLaterMessageStatus>(),
      .type = type ? type->get<SendLaterMessageType>() : SendLaterMessageType::regardless,
      .sendIfNewerThanMessageId = optionalId(j, "sendIfNewerThanMessageId"),
  };
}

// Unlike the entity, a request has no fallback for "type": the key goes through requiredField.
CreateSendLaterMessageDto adl_serializer<CreateSendLaterMessageDto>::from_json(const json& j) {
  return {
      .dialogId = requiredField(j, "dialogId").get<UnifiedObjectId>(),
      .messageText = requiredField(j, "messageText").get<QString>(),
      .sendDate = CustomDateTimeMapper::decode(requiredField(j, "sendDate")),
      .type = requiredField(j, "type").get<SendLaterMessageType>(),
      .sendIfNewerThanMessageId = optionalId(j, "sendIfNewerThanMessageId"),
  };
}

}  // namespace nlohmann
