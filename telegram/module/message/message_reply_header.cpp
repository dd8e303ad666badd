/*
 * Keeps the quote above a reply in step with its state. Every change discards the current box and
 * builds a new one, either the loading placeholder or the full quote, so no box is ever updated in
 * place.
 */
#include "telegram/module/message/message_reply_header.h"

#include <QLabel>
#include <QVBoxLayout>

#include "conversation/messages/unified_replied_message_widget.h"
#include "telegram/module/messages/preview_rich_text.h"

namespace lumra::telegram {

namespace {

std::optional<core::UnifiedObjectId> jumpTarget(const std::optional<MessageJumpInfo>& jump) {
  if (!jump) return std::nullopt;
  // Each kind of jump carries a messageId, so one generic visitor serves them all. Without a jump
  // the quote gets no target.
  return std::visit(
      [](const auto& target) {
        return core::UnifiedObjectId(core::TelegramObjectId(target.messageId));
      },
      *jump);
}

QWidget* thumbnailOf(const MessageReplyToInfo& info) {
  // A null image counts as no thumbnail, which spares the quote an empty label.
  if (!info.thumbnail || info.thumbnail->isNull()) return nullptr;
  auto* picture = new QLabel;
  picture->setPixmap(QPixmap::fromImage(*info.thumbnail));
  return picture;
}

}  // namespace

MessageReplyHeader::MessageReplyHeader(
    conversation::MessageRowServices& services, TelegramReplyToState& state,
    core::ValueNotifier<conversation::CurrentMessageTheme>& rowTheme, QWidget* parent)
    : QWidget(parent), _services(services), _rowTheme(rowTheme) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The listener holds the state by reference, so the state must live as long as the subscription.
  _subscription = state.addListener([this, &state] { show(state.value()); });
  // Shows the present value; the listener serves later changes.
  show(state.value());
}

void MessageReplyHeader::show(const std::optional<MessageReplyToInfo>& info) {
  // Deleting the box also takes it out of the layout.
  delete _box;
  _loaded = info.has_value();
  if (!info) {
    _box = new conversation::UnifiedRepliedMessageLoadingWidget(this);
  } else {
    _box = new conversation::UnifiedRepliedMessageWidget(
        _services, jumpTarget(info->jump), toRichText(info->preview),
        info->sender.value_or(core::UndefinedMessageSender{}), thumbnailOf(*info), &_rowTheme,
        this);
  }
  layout()->addWidget(_box);
}

}  // namespace lumra::telegram
