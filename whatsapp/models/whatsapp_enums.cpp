/*
 * Converts acknowledgements and message types between their wire forms and the enums, and decides
 * which types stay out of the chat. The two from_json functions check the JSON kind first, then
 * hand over to the plain converters. Unfamiliar input is treated differently: an acknowledgement
 * number out of range throws, while an unfamiliar type text becomes unknown.
 */
#include "whatsapp/models/whatsapp_enums.h"

#include <string>

namespace lumra::whatsapp {

// The enum starts at ackError for -1, hence the shift by one: ackRead is at position 4 and gives
// 3.
int messageAckValue(MessageAck ack) {
  return core::position(ack) - 1;
}

MessageAck messageAckFromValue(long long value) {
  // Checked before the shift, so only positions 0 to 5 reach fromPosition.
  if (value < -1 || value > 4)
    throw core::FormatError("Unknown MessageAck value " + std::to_string(value));
  return core::fromPosition<MessageAck>(value + 1);
}

MessageTypes messageTypeFromWire(std::string_view text) {
  for (const auto& entry : core::EnumTraits<MessageTypes>::entries)
    if (entry.storedForm == text) return entry.value;
  return MessageTypes::unknown;
}

bool isHidden(MessageTypes type) {
  switch (type) {
    case MessageTypes::unknown:
    case MessageTypes::buttonsResponse:
    case MessageTypes::broadcastNotification:
    case MessageTypes::debug:
    case MessageTypes::e2eNotification:
    case MessageTypes::gp2:
    case MessageTypes::groupNotification:
    case MessageTypes::interactive:
    case MessageTypes::nativeFlow:
    case MessageTypes::notificationTemplate:
    case MessageTypes::protocol:
    case MessageTypes::reaction:
    case MessageTypes::templateButtonReply:
    case MessageTypes::pollCreation:
    case MessageTypes::pinnedMessage:
      return true;
    // A type not listed above is shown, so a new enumerator that should stay out of the chat must
    // be added to the list.
    default:
      return false;
  }
}

}  // namespace lumra::whatsapp

namespace nlohmann {

void adl_serializer<lumra::whatsapp::MessageAck>::from_json(const json& j,
                                                            lumra::whatsapp::MessageAck& ack) {
  // The number must be a JSON integer; the text "3" is refused, although the table stores it in
  // that form.
  if (!j.is_number_integer())
    throw lumra::core::FormatError("Unknown MessageAck value " + j.dump());
  ack = lumra::whatsapp::messageAckFromValue(j.get<long long>());
}

void adl_serializer<lumra::whatsapp::MessageTypes>::from_json(const json& j,
                                                              lumra::whatsapp::MessageTypes& type) {
  if (!j.is_string())
    throw lumra::core::TypeError("Expected a string, got " + std::string(j.type_name()));
  type = lumra::whatsapp::messageTypeFromWire(j.get_ref<const std::string&>());
}

}  // namespace nlohmann
