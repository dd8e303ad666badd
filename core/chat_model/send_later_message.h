#pragma once

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/chat_model/enums.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// A scheduled message. Copy and assign fields to derive a changed one.
struct SendLaterMessageEntity {
  UnifiedObjectId messageId;
  UnifiedObjectId dialogId;
  QString messageText;
  QDateTime sendDate;
  SendLaterMessageStatus status = SendLaterMessageStatus::pending;
  SendLaterMessageType type = SendLaterMessageType::regardless;
  // Only for ifNoReply: the dialog's last message when the message was scheduled.
  std::optional<UnifiedObjectId> sendIfNewerThanMessageId{};

  bool operator==(const SendLaterMessageEntity&) const = default;
};

// The request to schedule a message.
struct CreateSendLaterMessageDto {
  UnifiedObjectId dialogId;
  QString messageText;
  QDateTime sendDate;
  SendLaterMessageType type;
  std::optional<UnifiedObjectId> sendIfNewerThanMessageId{};

  bool operator==(const CreateSendLaterMessageDto&) const = default;
};

size_t qHash(const SendLaterMessageEntity& entity, size_t seed = 0) noexcept;
size_t qHash(const CreateSendLaterMessageDto& dto, size_t seed = 0) noexcept;

// JSON keyed by the field names; dates through CustomDateTimeMapper, ids by their text form,
// enumerations by their stored forms. An entity's "type" may be absent (regardless).
void to_json(nlohmann::json& j, const SendLaterMessageEntity& entity);
void to_json(nlohmann::json& j, const CreateSendLaterMessageDto& dto);

}  // namespace lumra::core

namespace nlohmann {
template <>
struct adl_serializer<lumra::core::SendLaterMessageEntity> {
  static void to_json(json& j, const lumra::core::SendLaterMessageEntity& entity) {
    lumra::core::to_json(j, entity);
  }
  static lumra::core::SendLaterMessageEntity from_json(const json& j);
};

template <>
struct adl_serializer<lumra::core::CreateSendLaterMessageDto> {
  static void to_json(json& j, const lumra::core::CreateSendLaterMessageDto& dto) {
    lumra::core::to_json(j, dto);
  }
  static lumra::core::CreateSendLaterMessageDto from_json(const json& j);
};
}  // namespace nlohmann
