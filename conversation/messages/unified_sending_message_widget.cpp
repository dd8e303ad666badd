/*
 * Builds the row of the user's own message while it is not delivered. Both widgets take their row
 * from outgoingRow() and their margins from insets(), and differ in what they put around it: the
 * sending one dims the row, the unsent one adds a status label and, if it got a callback, a
 * context menu. All of this happens in the constructors and no state is followed afterwards, so a
 * message that goes from sending to failed needs another widget.
 */
#include "conversation/messages/unified_sending_message_widget.h"

#include <QVBoxLayout>

#include "conversation/messages/author/message_author_avatar.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/message_content.h"
#include "conversation/messages/message_layout.h"
#include "conversation/messages/message_time.h"
#include "core/ui/context_menu.h"
#include "core/ui/text_style.h"
#include "core/ui/widget_opacity.h"

namespace lumra::conversation {

namespace {

constexpr int kSendingInset = 20;

// The row of the user's own message, with `status` before its time.
MessageLayout* outgoingRow(MessageRowServices& services, const OutgoingMessage& message,
                           QWidget* status, QWidget* parent) {
  const core::MessageSender me = core::MessageMyProfileSender{};
  return new MessageLayout(
      MessageLayoutParts{
          .avatar = new MessageAuthorAvatar(services, me, parent),
          .title = new MessageAuthorTitle(services, me, false, parent),
          .content = new MessageContent(message.messageText, nullptr, services.urlOpener, parent),
          .time = new MessageTime(message.date, services.timePattern, parent),
          .reply = message.replyPreview,
          .status = status,
      },
      message.showProfileInfo, false, parent);
}

// Installs the layout on `widget` itself, so it may run once for each widget. With profile info
// the margins are 20, 4, 20, 4; without it the bottom one grows to 8.
QVBoxLayout* insets(QWidget* widget, bool showProfileInfo) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(kSendingInset, 4, kSendingInset, showProfileInfo ? 4 : 8);
  return layout;
}

}  // namespace

UnifiedSendingMessageWidget::UnifiedSendingMessageWidget(MessageRowServices& services,
                                                         OutgoingMessage message, QWidget* parent)
    : QWidget(parent) {
  auto* row = outgoingRow(services, message, nullptr, this);
  insets(this, message.showProfileInfo)->addWidget(row);
  // Set on the row, not on this widget, after the row has been put in the layout.
  core::ui::setWidgetOpacity(row, kOpacity);
}

UnifiedUnsentMessageWidget::UnifiedUnsentMessageWidget(MessageRowServices& services,
                                                       OutgoingMessage message,
                                                       std::function<void()> onRetry,
                                                       std::function<void()> onDelete,
                                                       QWidget* parent)
    : QWidget(parent) {
  // Starts without a parent: the layout adopts it when there is no menu, otherwise it is handed to
  // the ContextMenu.
  auto* body = new QWidget;
  auto* status = core::ui::makeLabel(kStatus, core::ui::TextSize::xs,
                                     core::ui::appTheme().colors.destructive, body);
  insets(body, message.showProfileInfo)->addWidget(outgoingRow(services, message, status, body));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without callbacks the body goes straight into the layout and _menu stays null, which is what
  // contextMenu() then reports.
  if (!onRetry && !onDelete) {
    layout->addWidget(body);
    return;
  }
  std::vector<core::ui::MenuItem> items;
  // A missing callback leaves its entry out, so `onDelete` alone gives a menu with just "Delete".
  if (onRetry) items.push_back({.label = QStringLiteral("Retry"), .onSelected = std::move(onRetry)});
  if (onDelete)
    items.push_back({.label = QStringLiteral("Delete"), .onSelected = std::move(onDelete),
                     .labelColor = kDeleteColor});
  _menu = new core::ui::ContextMenu(body, std::move(items), true, this);
  layout->addWidget(_menu);
}

}  // namespace lumra::conversation
