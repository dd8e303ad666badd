/*
 * Draws the small status row beside a message's time and redraws it as the message changes. The
 * message is reduced to `_shown`, which together with `_lastReadOutbox` and `_showReadState` is
 * the input of `redraw`; that method rebuilds the child widgets and records what it drew for the
 * getters. Subscriptions are made once, in the constructor, while `setMessage` only replaces the
 * state and draws again.
 */
#include "telegram/module/message/telegram_message_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmapCache>

#include "core/assets/material_icons.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

// A field that is there but null counts as absent.
bool isPresent(const json& object, const char* field) {
  const auto found = object.find(field);
  return found != object.end() && !found->is_null();
}

std::optional<std::int64_t> lastReadOutbox(const std::optional<json>& chat) {
  if (!chat) return std::nullopt;
  return td::int64Field(*chat, "last_read_outbox_message_id");
}

// Drawn once per name, size and colour: every outgoing row shows its ticks.
QPixmap cachedIcon(const QString& name, int size, const QColor& color) {
  // Size and colour are part of the key, so a theme change cannot bring back an old pixmap: "done"
  // at 12 in opaque black is `tg-status/done/12/ff000000`.
  const QString key =
      QStringLiteral("tg-status/%1/%2/%3").arg(name).arg(size).arg(color.rgba(), 0, 16);
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = core::materialIcon(name, QSize(size, size), color);
    QPixmapCache::insert(key, pixmap);
  }
  return pixmap;
}

QLabel* icon(const QString& name, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(cachedIcon(name, size, core::ui::appTheme().colors.mutedForeground));
  label->setFixedSize(size, size);
  return label;
}

}  // namespace

TelegramMessageStatus::TelegramMessageStatus(AccountSources sources, const json& message,
                                             const std::optional<json>& chat, QWidget* parent)
    : QWidget(parent),
      _sources(std::move(sources)),
      _shown(shownOf(message)),
      _lastReadOutbox(lastReadOutbox(chat)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kGap);
  // Has to come before `redraw`, which reads the `_showReadState` set here.
  follow();
  redraw();
}

TelegramMessageStatus::Shown TelegramMessageStatus::shownOf(const json& message) {
  return {.chatId = td::chatIdOf(message),
          .messageId = td::idOf(message),
          .outgoing = message.value("is_outgoing", false),
          .channelPost = message.value("is_channel_post", false),
          .sending = isPresent(message, "sending_state"),
          .edited = message.value("edit_date", 0) > 0,
          .viewCount = viewCountOf(td::objectField(message, "interaction_info"))};
}

// No interaction info gives no count and so no eye, while info without a `view_count` gives a
// shown 0.
std::optional<int> TelegramMessageStatus::viewCountOf(const json& interactionInfo) {
  if (!interactionInfo.is_object()) return std::nullopt;
  return interactionInfo.value("view_count", 0);
}

// A channel post follows its views, and an outgoing message with a known chat follows the read
// receipts; other messages follow nothing. The channel test comes first, so a post gets no ticks
// even when it is outgoing.
void TelegramMessageStatus::follow() {
  if (_shown.channelPost) {
    _subscriptions.push_back(_sources.providers().messages.filter(
        {"updateMessageInteractionInfo"},
        [this](const MessageUpdate& item) {
          _shown.viewCount = viewCountOf(item.update->value("interaction_info", json()));
          redraw();
        },
        _shown.chatId, _shown.messageId));
  } else if (_shown.outgoing && _lastReadOutbox) {
    _subscriptions.push_back(_sources.providers().chats.filter(
        _shown.chatId, {"updateChatReadOutbox"}, [this](const ChatUpdate& item) {
          _lastReadOutbox = td::int64Field(*item.update, "last_read_outbox_message_id");
          redraw();
        }));
    _showReadState = true;
  }
}

void TelegramMessageStatus::setMessage(const json& message, const std::optional<json>& chat) {
  _shown = shownOf(message);
  // The chat passed in may be older than a receipt already received, so a lower id is ignored:
  // with 200 held, 150 changes nothing and 250 is taken. Without a chat the held id stays.
  if (const auto read = lastReadOutbox(chat); read && *read >= _lastReadOutbox.value_or(0))
    _lastReadOutbox = read;
  _showReadState = _shown.outgoing && !_shown.channelPost && _lastReadOutbox;
  redraw();
}

int TelegramMessageStatus::iconSize() {
  return qRound(fontSizeOf(core::ui::appTheme().typography.font(core::ui::TextSize::xs)));
}

void TelegramMessageStatus::redraw() {
  auto* row = layout();
  // `takeAt` only detaches the item, and deleting a layout item does not delete its widget, so
  // both are deleted here; otherwise old icons would stay as children.
  while (auto* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const int size = iconSize();
  _views.reset();
  if (_shown.channelPost && _shown.viewCount) {
    _views = QString::number(*_shown.viewCount);
    row->addWidget(icon(QStringLiteral("visibility"), size, this));
    auto* count = new QLabel(*_views, this);
    count->setFont(core::ui::appTheme().typography.font(core::ui::TextSize::xs));
    count->setMinimumWidth(0);
    row->addWidget(count);
  }
  _sending = _shown.sending;
  _ticks = 0;
  // Sending takes precedence over the ticks, and `_ticks` then stays 0.
  if (_sending) {
    row->addWidget(new core::ui::ProgressIndicator(size, this));
  } else if (_showReadState) {
    // Ids up to and including the last read one count as read: message 300 has one tick while the
    // last read is 200, and two once it is 300 or more.
    _ticks = _lastReadOutbox.value_or(0) < _shown.messageId ? 1 : 2;
    row->addWidget(
        icon(_ticks == 1 ? QStringLiteral("done") : QStringLiteral("done_all"), size, this));
  }
  _edited = _shown.edited;
  if (_edited) row->addWidget(icon(QStringLiteral("edit"), size, this));
}

}  // namespace lumra::telegram
