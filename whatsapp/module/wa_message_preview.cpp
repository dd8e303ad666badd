/*
 * Builds the preview of a chat's last message: a plain text fixed at once, and a builder that
 * makes the styled HTML when it is called with the view's styles. toLastMessagePreview copies what
 * the builder needs into a PreviewLine, so the message need not live on. The people repository is
 * held by reference and must outlive the builder.
 */
#include "whatsapp/module/wa_message_preview.h"

#include "core/chat_model/string_extension.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

namespace {

QString styled(const QString& text, const core::ui::ChatTextStyle& style) {
  // The text goes in last, so a "%1" typed in a message is not replaced by a later arg call, and
  // escaped, so its markup shows as text.
  return QStringLiteral("<span style=\"color:%1; font-weight:%2\">%3</span>")
      .arg(style.color.name(QColor::HexArgb))
      .arg(style.font.weight())
      .arg(text.toHtmlEscaped());
}

// What is known of the message when the preview is made; the builder may run much later.
struct PreviewLine {
  QString text;
  bool isGroupNotice = false;
  bool isGroup = false;
  bool fromMe = false;
  std::optional<WidModel> author;
};

// Empty when the author is unknown, has no person in the directory, or has a record without a
// value yet.
QString authorPrefix(const PreviewLine& line, const core::ui::ChatTextStyle& style,
                     features::ParticipantsRepository& people,
                     const AuthorRecordWatch& watchAuthor) {
  if (line.fromMe) return styled(QStringLiteral("You: "), style);
  if (!line.author) return {};
  const auto participantId =
      people.getParticipantIdByMessengerParticipantId(toObjectId(*line.author));
  if (!participantId) return {};
  auto& record = people.participants()[*participantId];
  // Told before the value is tested, so a record that is still empty can be watched too and the
  // line built again once it is filled.
  if (watchAuthor) watchAuthor(record);
  if (!record.value()) return {};
  return styled(record.value()->displayName + QStringLiteral(": "), style);
}

// Parameters by value: the builder's own captures may be gone once this suspends.
QCoro::Task<core::RichTextSpan> buildSpan(PreviewLine line, core::ui::ChatsTextStyles styles,
                                          features::ParticipantsRepository& people,
                                          AuthorRecordWatch watchAuthor) {
  const auto& tile = styles.dialogTile();
  // A group notice shows this fixed text in place of its own, without an author.
  if (line.isGroupNotice)
    co_return core::RichTextSpan{styled(QStringLiteral("No messages"), tile.message)};
  auto html = styled(line.text, tile.message);
  if (line.isGroup) html.prepend(authorPrefix(line, tile.messageAuthor, people, watchAuthor));
  co_return core::RichTextSpan{html};
}

}  // namespace

QString previewTextOf(const MessageModel& message) {
  auto text = message.body();
  if (!text.isEmpty()) return text;
  if (!message.type) return {};
  return core::capitalize(core::enumName(*message.type));
}

std::shared_ptr<core::LastMessagePreview> toLastMessagePreview(
    const MessageModel& message, bool isGroup, features::ParticipantsRepository& people,
    AuthorRecordWatch watchAuthor) {
  auto preview = std::make_shared<core::LastMessagePreview>(
      toObjectId(message.id), message.timestamp.value_or(QDateTime::currentDateTime()),
      previewTextOf(message));
  PreviewLine line{.text = preview->messageText(),
                   .isGroupNotice = message.type == MessageTypes::gp2,
                   .isGroup = isGroup,
                   .fromMe = message.fromMe(),
                   .author = message.author()};
  preview->setMessageSpanBuilder(
      [line = std::move(line), &people,
       watchAuthor = std::move(watchAuthor)](core::ui::ChatsTextStyles styles) {
        // The line and the watch are copied for each call, so the builder can run again with other
        // styles.
        return buildSpan(line, std::move(styles), people, watchAuthor);
      });
  return preview;
}

}  // namespace lumra::whatsapp
