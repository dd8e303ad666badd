/*
 * Turns the page's JSON for a message, and for the links in its text, into plain value structs.
 * Each fromMap wraps the map in a FieldReader, so a value of the wrong type ends the whole decode
 * with a DecodeError that names record and field. In a message only "id" must be present; other
 * absent or null keys become none or a default. The results hold no reference to the JSON.
 */
#include "whatsapp/models/message_model.h"

#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {
namespace {

// Reduces the quoted message to whether there is one. An absent key reaches the hook as null and
// gives false, so the required read that uses it never reports "missing".
nlohmann::json quotedMsgHook(const nlohmann::json& raw) {
  return !raw.is_null();
}

}  // namespace

MessageLink MessageLink::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "MessageLink");
  return MessageLink{.link = reader.required<QString>("link"),
                     .isSuspicious = reader.required<bool>("isSuspicious")};
}

// Initialisers in braces run in the order written, so with several bad fields the error names the
// first one here.
MessageModel MessageModel::fromMap(const nlohmann::json& map) {
  const FieldReader reader(map, "MessageModel");
  return MessageModel{
      .id = reader.required<MessageId>("id"),
      .rawFrom = reader.optional<WidModel>("from", widHook),
      .to = reader.optional<WidModel>("to", widHook),
      .mediaKey = reader.optional<QString>("mediaKey"),
      .rawBody = reader.optional<QString>("body"),
      .type = reader.optional<MessageTypes>("type"),
      .timestamp = reader.optional<QDateTime>("t"),
      .rawAuthor = reader.optional<WidModel>("author", widHook),
      .isForwarded = reader.orDefault("isForwarded", false),
      .forwardingScore = reader.orDefault<qint64>("forwardingScore", 0),
      .isStarred = reader.orDefault("star", false),
      .broadcast = reader.orDefault("broadcast", false),
      .hasReaction = reader.orDefault("hasReaction", false),
      .duration = reader.optional<QString>("duration"),
      .isGif = reader.orDefault("isGif", false),
      .isEphemeral = reader.orDefault("isEphemeral", false),
      .title = reader.optional<QString>("title"),
      .description = reader.optional<QString>("description"),
      // Read like every other date of the page, whatever the key's name says.
      .editedAt = reader.optional<QDateTime>("latestEditSenderTimestampMs"),
      .links = reader.orDefault<std::vector<MessageLink>>("links", {}),
      .directPath = reader.optional<QString>("directPath"),
      .caption = reader.optional<QString>("caption"),
      .pollName = reader.optional<QString>("pollName"),
      .hasQuotedMsg = reader.required<bool>("quotedMsg", quotedMsgHook),
  };
}

QString MessageModel::body() const {
  // Presence decides, not content: a rawBody that is set but empty is returned as it is, and
  // pollName is not consulted.
  if (hasMedia()) return caption.value_or(QString());
  return rawBody ? *rawBody : pollName.value_or(QString());
}

QDebug operator<<(QDebug debug, const MessageModel& message) {
  const QDebugStateSaver saver(debug);
  debug.nospace() << "MessageModel(" << message.id.serialized << ", type "
                  << (message.type ? core::logName(*message.type) : QStringLiteral("none")) << ')';
  return debug;
}

}  // namespace lumra::whatsapp
