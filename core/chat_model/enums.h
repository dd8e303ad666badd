/*
 * Declares the enums of the chat model and, for the mapped ones, a constexpr EnumTraits table that
 * pairs each value with two spellings. An enum and its table have to change together: a new value
 * needs its enumerator, its entry and a larger array size.
 */
#pragma once

#include <array>

#include "core/chat_model/mapped_enum.h"

namespace lumra::core {

// unknown comes first and so has the value 0, which is what a value-initialised MessengerId holds.
enum class MessengerId { unknown, telegram, whatsapp, imessage };
enum class ChatModuleStatus { none, initing, unauthorized, disconnected, ready };
enum class DialogType { user, group, channel };
enum class DialogsSyncStatus { init, inProgress, done, error };
// Stored in the app database by position.
enum class SendLaterMessageStatus { pending, sent, failed, cancelled };
// Stored in the app database by position.
enum class SendLaterMessageType { regardless, ifNoReply };

// Not mapped: never stored.
enum class ChatMarkedAsDoneReason { readByUser, readAutomatically };
// Has no EnumTraits table below either.
enum class NewMessageAttachmentType { image, audio, file };

template <>
struct EnumTraits<MessengerId> {
  static constexpr std::string_view typeName = "MessengerId";
  // The outer braces are for std::array and the inner ones for the plain array inside it; the
  // braced entries need both.
  static constexpr std::array<EnumEntry<MessengerId>, 4> entries{{
      {MessengerId::unknown, "unknown", "UNKNOWN"},
      {MessengerId::telegram, "telegram", "TELEGRAM"},
      {MessengerId::whatsapp, "whatsapp", "WHATSAPP"},
      {MessengerId::imessage, "imessage", "IMESSAGE"},
  }};
};

template <>
struct EnumTraits<ChatModuleStatus> {
  static constexpr std::string_view typeName = "ChatModuleStatus";
  // The size is written by hand, and a list longer than it does not compile.
  static constexpr std::array<EnumEntry<ChatModuleStatus>, 5> entries{{
      {ChatModuleStatus::none, "none", "NONE"},
      {ChatModuleStatus::initing, "initing", "INITING"},
      {ChatModuleStatus::unauthorized, "unauthorized", "UNAUTHORIZED"},
      {ChatModuleStatus::disconnected, "disconnected", "DISCONNECTED"},
      {ChatModuleStatus::ready, "ready", "READY"},
  }};
};

template <>
struct EnumTraits<DialogType> {
  static constexpr std::string_view typeName = "DialogType";
  // The entries follow the order of the enumerators, here and in the other tables.
  static constexpr std::array<EnumEntry<DialogType>, 3> entries{{
      {DialogType::user, "user", "USER"},
      {DialogType::group, "group", "GROUP"},
      {DialogType::channel, "channel", "CHANNEL"},
  }};
};

template <>
struct EnumTraits<DialogsSyncStatus> {
  static constexpr std::string_view typeName = "DialogsSyncStatus";
  // The second spelling is more than the first in capitals: inProgress becomes IN_PROGRESS, with
  // an underscore between the words, so both are written out.
  static constexpr std::array<EnumEntry<DialogsSyncStatus>, 4> entries{{
      {DialogsSyncStatus::init, "init", "INIT"},
      {DialogsSyncStatus::inProgress, "inProgress", "IN_PROGRESS"},
      {DialogsSyncStatus::done, "done", "DONE"},
      {DialogsSyncStatus::error, "error", "ERROR"},
  }};
};

template <>
struct EnumTraits<SendLaterMessageStatus> {
  static constexpr std::string_view typeName = "SendLaterMessageStatus";
  // These spellings are separate from the stored position, which comes from the enum: pending is
  // 0, sent 1, failed 2 and cancelled 3. Reordering the enumerators or inserting one before the
  // end would change the meaning of rows already stored, so a new status goes last.
  static constexpr std::array<EnumEntry<SendLaterMessageStatus>, 4> entries{{
      {SendLaterMessageStatus::pending, "pending", "PENDING"},
      {SendLaterMessageStatus::sent, "sent", "SENT"},
      {SendLaterMessageStatus::failed, "failed", "FAILED"},
      {SendLaterMessageStatus::cancelled, "cancelled", "CANCELLED"},
  }};
};

template <>
struct EnumTraits<SendLaterMessageType> {
  static constexpr std::string_view typeName = "SendLaterMessageType";
  // The same holds here: regardless is stored as 0 and ifNoReply as 1, and a new type has to come
  // after them.
  static constexpr std::array<EnumEntry<SendLaterMessageType>, 2> entries{{
      {SendLaterMessageType::regardless, "regardless", "REGARDLESS"},
      {SendLaterMessageType::ifNoReply, "ifNoReply", "IF_NO_REPLY"},
  }};
};

}  // namespace lumra::core
