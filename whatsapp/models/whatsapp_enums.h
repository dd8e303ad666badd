/*
 * Defines the enums of the WhatsApp module together with the tables that tie each value to its
 * text. The EnumTraits specialisations feed the core's generic enum helpers, and
 * messageTypeFromWire searches the MessageTypes table directly. MessageAck and MessageTypes also
 * get their own JSON serializers: the first travels as a number, the second accepts texts that its
 * table lacks. Enum, table and array size describe the same set of values and have to change
 * together.
 */
#pragma once

#include <array>
#include <nlohmann/json.hpp>

#include "core/chat_model/mapped_enum.h"

namespace lumra::whatsapp {

// The web client's connection state, by its wire text.
enum class WAState {
  conflict,
  connected,
  deprecatedVersion,
  opening,
  pairing,
  proxyBlock,
  smbTosBlock,
  timeout,
  tosBlock,
  unlaunched,
  unpaired,
  unpairedIdle,
};

// A single value, kept as an enum so that it goes through the same table mapping as the others.
enum class LogoutReason { logout };

// Delivery state of a message; its wire form is a number (see messageAckValue).
enum class MessageAck { ackError, ackPending, ackServer, ackDevice, ackRead, ackPlayed };

// What kind of message it is. A new enumerator needs an entry in the table below and a larger
// array size there; without the entry its wire text decodes to unknown, which isHidden hides. It
// is also shown by default unless isHidden lists it.
enum class MessageTypes {
  text,
  audio,
  voice,
  image,
  video,
  document,
  sticker,
  location,
  contactCard,
  contactCardMulti,
  order,
  revoked,
  product,
  // Result for any wire text without an entry, and for the literal text "unknown"; after decoding
  // the two cannot be told apart. It differs from a message with no type at all, which
  // MessageModel keeps as none.
  unknown,
  groupInvite,
  list,
  listResponse,
  buttonsResponse,
  payment,
  broadcastNotification,
  callLog,
  ciphertext,
  debug,
  e2eNotification,
  gp2,
  groupNotification,
  hsm,
  interactive,
  nativeFlow,
  // Shown in the chat, unlike groupNotification, broadcastNotification, e2eNotification and
  // notificationTemplate, which isHidden lists.
  notification,
  notificationTemplate,
  oversized,
  protocol,
  // Hidden as a message of its own; MessageModelState holds the reactions to a message as
  // ReactionModel values.
  reaction,
  templateButtonReply,
  pollCreation,
  album,
  pinnedMessage,
  richResponse,
};

// The number the page writes for an acknowledgement (-1 to 4).
int messageAckValue(MessageAck ack);
// FormatError for a number that names no acknowledgement.
MessageAck messageAckFromValue(long long value);

// Wire texts that the table does not hold are types added to WhatsApp later: unknown.
MessageTypes messageTypeFromWire(std::string_view text);

// Types the chat never shows.
bool isHidden(MessageTypes type);

}  // namespace lumra::whatsapp

namespace lumra::core {

template <>
struct EnumTraits<whatsapp::WAState> {
  using E = whatsapp::WAState;
  static constexpr std::string_view typeName = "WAState";
  // Each entry holds the value, its enumerator's name and the wire text. The array size is written
  // by hand, and more entries than it allows do not compile.
  static constexpr std::array<EnumEntry<E>, 12> entries{{
      {E::conflict, "conflict", "CONFLICT"},
      {E::connected, "connected", "CONNECTED"},
      {E::deprecatedVersion, "deprecatedVersion", "DEPRECATED_VERSION"},
      {E::opening, "opening", "OPENING"},
      {E::pairing, "pairing", "PAIRING"},
      {E::proxyBlock, "proxyBlock", "PROXY_BLOCK"},
      {E::smbTosBlock, "smbTosBlock", "SMB_TOS_BLOCK"},
      {E::timeout, "timeout", "TIMEOUT"},
      {E::tosBlock, "tosBlock", "TOS_BLOCK"},
      {E::unlaunched, "unlaunched", "UNLAUNCHED"},
      {E::unpaired, "unpaired", "UNPAIRED"},
      {E::unpairedIdle, "unpairedIdle", "UNPAIRED_IDLE"},
  }};
};

template <>
struct EnumTraits<whatsapp::LogoutReason> {
  using E = whatsapp::LogoutReason;
  static constexpr std::string_view typeName = "LogoutReason";
  // The three braces open the std::array, the array inside it and the single entry.
  static constexpr std::array<EnumEntry<E>, 1> entries{{{E::logout, "logout", "LOGOUT"}}};
};

// The stored form is the decimal text of the wire number.
template <>
struct EnumTraits<whatsapp::MessageAck> {
  using E = whatsapp::MessageAck;
  static constexpr std::string_view typeName = "MessageAck";
  // Entry i holds the text of i - 1, in step with messageAckValue: ackRead is entry 4 and stores
  // "3". Reordering the enum or this list would break that match.
  static constexpr std::array<EnumEntry<E>, 6> entries{{
      {E::ackError, "ackError", "-1"},
      {E::ackPending, "ackPending", "0"},
      {E::ackServer, "ackServer", "1"},
      {E::ackDevice, "ackDevice", "2"},
      {E::ackRead, "ackRead", "3"},
      {E::ackPlayed, "ackPlayed", "4"},
  }};
};

template <>
struct EnumTraits<whatsapp::MessageTypes> {
  using E = whatsapp::MessageTypes;
  static constexpr std::string_view typeName = "MessageTypes";
  // The wire text often differs from the name: text is "chat", voice is "ptt" and contactCard is
  // "vcard". messageTypeFromWire returns the first entry whose text matches, so the wire texts
  // must stay unique.
  static constexpr std::array<EnumEntry<E>, 39> entries{{
      {E::text, "text", "chat"},
      {E::audio, "audio", "audio"},
      {E::voice, "voice", "ptt"},
      {E::image, "image", "image"},
      {E::video, "video", "video"},
      {E::document, "document", "document"},
      {E::sticker, "sticker", "sticker"},
      {E::location, "location", "location"},
      {E::contactCard, "contactCard", "vcard"},
      {E::contactCardMulti, "contactCardMulti", "multi_vcard"},
      {E::order, "order", "order"},
      {E::revoked, "revoked", "revoked"},
      {E::product, "product", "product"},
      {E::unknown, "unknown", "unknown"},
      {E::groupInvite, "groupInvite", "groups_v4_invite"},
      {E::list, "list", "list"},
      {E::listResponse, "listResponse", "list_response"},
      {E::buttonsResponse, "buttonsResponse", "buttons_response"},
      {E::payment, "payment", "payment"},
      {E::broadcastNotification, "broadcastNotification", "broadcast_notification"},
      {E::callLog, "callLog", "call_log"},
      {E::ciphertext, "ciphertext", "ciphertext"},
      {E::debug, "debug", "debug"},
      {E::e2eNotification, "e2eNotification", "e2e_notification"},
      {E::gp2, "gp2", "gp2"},
      {E::groupNotification, "groupNotification", "group_notification"},
      {E::hsm, "hsm", "hsm"},
      {E::interactive, "interactive", "interactive"},
      {E::nativeFlow, "nativeFlow", "native_flow"},
      {E::notification, "notification", "notification"},
      {E::notificationTemplate, "notificationTemplate", "notification_template"},
      {E::oversized, "oversized", "oversized"},
      {E::protocol, "protocol", "protocol"},
      {E::reaction, "reaction", "reaction"},
      {E::templateButtonReply, "templateButtonReply", "template_button_reply"},
      {E::pollCreation, "pollCreation", "poll_creation"},
      {E::album, "album", "album"},
      {E::pinnedMessage, "pinnedMessage", "pinned_message"},
      {E::richResponse, "richResponse", "rich_response"},
  }};
};

}  // namespace lumra::core

// The two enumerations whose wire form differs from the core's strict text mapping.
namespace nlohmann {
// Declared beside the enum so that code converting it sees the specialisation first; C++ does not
// allow one to be declared after the general template has already been used for the type.
template <>
struct adl_serializer<lumra::whatsapp::MessageAck> {
  // Writes a JSON number, not the table's text: ackDevice becomes 2, which from_json reads back as
  // ackDevice.
  static void to_json(json& j, lumra::whatsapp::MessageAck ack) {
    j = lumra::whatsapp::messageAckValue(ack);
  }
  static void from_json(const json& j, lumra::whatsapp::MessageAck& ack);
};

template <>
struct adl_serializer<lumra::whatsapp::MessageTypes> {
  // Writes the table's wire text, so voice becomes "ptt". A type that was read as unknown is
  // written as "unknown"; the text it came from is not kept.
  static void to_json(json& j, lumra::whatsapp::MessageTypes type) {
    j = lumra::core::storedForm(type).toStdString();
  }
  static void from_json(const json& j, lumra::whatsapp::MessageTypes& type);
};
}  // namespace nlohmann
