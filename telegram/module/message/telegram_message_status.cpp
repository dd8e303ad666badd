#include "telegram/module/message/telegram_message_status.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/assets/material_icons.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

bool isChannelPost(const json& message) {
  return message.value("is_channel_post", false);
}

bool isPresent(const json& object, const char* field) {
  const auto found = object.find(field);
  return found != object.end() && !found->is_null();
}

std::int64_t lastReadOutbox(const std::optional<json>& chat) {
  return chat ? td::int64Field(*chat, "last_read_outbox_message_id") : 0;
}

QLabel* icon(const QString& name, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(
      core::materialIcon(name, QSize(size, size), core::ui::appTheme().colors.mutedForeground));
  label->setFixedSize(size, size);
  return label;
}

}  // namespace

TelegramMessageStatus::TelegramMessageStatus(AccountSources sources, json message,
                                             std::optional<json> chat, QWidget* parent)
    : QWidget(parent),
      _sources(std::move(sources)),
      _message(std::move(message)),
      _chat(std::move(chat)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  follow();
  redraw();
}

void TelegramMessageStatus::follow() {
  const auto chatId = td::chatIdOf(_message);
  const auto messageId = td::idOf(_message);
  if (isChannelPost(_message)) {
    _subscriptions.push_back(_sources.providers().messages.filter(
        {"updateMessageInteractionInfo"},
        [this](const MessageUpdate& item) {
          _message["interaction_info"] = item.update->value("interaction_info", json());
          redraw();
        },
        chatId, messageId));
  } else if (_message.value("is_outgoing", false) && _chat) {
    _subscriptions.push_back(_sources.providers().chats.filter(
        chatId, {"updateChatReadOutbox"}, [this](const ChatUpdate& item) {
          (*_chat)["last_read_outbox_message_id"] =
              td::int64Field(*item.update, "last_read_outbox_message_id");
          redraw();
        }));
    _showReadState = true;
  }
}

void TelegramMessageStatus::setMessage(json message, std::optional<json> chat) {
  _message = std::move(message);
  if (chat && lastReadOutbox(chat) >= lastReadOutbox(_chat)) _chat = std::move(chat);
  _showReadState = _message.value("is_outgoing", false) && !isChannelPost(_message) && _chat;
  redraw();
}

int TelegramMessageStatus::iconSize() {
  return qRound(fontSizeOf(core::ui::appTheme().typography.font(core::ui::TextSize::xs)));
}

void TelegramMessageStatus::redraw() {
  auto* row = layout();
  while (auto* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const int size = iconSize();
  _views.reset();
  const json& interaction = td::objectField(_message, "interaction_info");
  if (isChannelPost(_message) && interaction.is_object()) {
    _views = QString::number(interaction.value("view_count", 0));
    row->addWidget(icon(QStringLiteral("visibility"), size, this));
    auto* count = new QLabel(*_views, this);
    count->setFont(core::ui::appTheme().typography.font(core::ui::TextSize::xs));
    count->setMinimumWidth(0);
    row->addWidget(count);
  }
  _sending = isPresent(_message, "sending_state");
  _ticks = 0;
  if (_sending) {
    row->addWidget(new core::ui::ProgressIndicator(size, this));
  } else if (_showReadState) {
    _ticks = lastReadOutbox(_chat) < td::idOf(_message) ? 1 : 2;
    row->addWidget(
        icon(_ticks == 1 ? QStringLiteral("done") : QStringLiteral("done_all"), size, this));
  }
  _edited = _message.value("edit_date", 0) > 0;
  if (_edited) row->addWidget(icon(QStringLiteral("edit"), size, this));
}

}  // namespace lumra::telegram
