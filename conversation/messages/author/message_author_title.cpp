/*
 * Shows an author's name by handing nameView to a MessageSenderBuilder, which calls it for the
 * first drawing and again for later changes. The title keeps no copy of that state: shownText()
 * and isLoading() read it back from the widgets nameView made. A left release inside the title
 * goes to press(), which acts for a participant sender in a group.
 */
#include "conversation/messages/author/message_author_title.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "conversation/messages/author/author_press.h"
#include "conversation/messages/author/message_sender_builder.h"
#include "core/ui/chats_text_styles.h"
#include "core/ui/skeleton.h"
#include "core/ui/static_label.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

// Runs while the title is still being constructed, so it works from its arguments alone. A missing
// name gives an empty label, not a null widget.
QWidget* nameView(QWidget* parent, const std::optional<QString>& name, bool isLoading) {
  const core::ui::MessageTextStyles styles(core::ui::appTheme());
  if (isLoading) {
    auto* skeleton =
        new core::ui::Skeleton(MessageAuthorTitle::kLoading, styles.messageAuthor.font, parent);
    return skeleton;
  }
  auto* label = new core::ui::StaticLabel(name.value_or(QString()), parent);
  label->setFont(styles.messageAuthor.font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, styles.messageAuthor.color);
  label->setPalette(palette);
  // Lets the mouse through to the title, whose release handler does the pressing.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

MessageAuthorTitle::MessageAuthorTitle(MessageRowServices& services, core::MessageSender sender,
                                       bool messageInGroup, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _sender(std::move(sender)),
      _messageInGroup(messageInGroup),
      _name(new MessageSenderBuilder(services, _sender, nameView, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_name);
  if (isPressable()) setCursor(Qt::PointingHandCursor);
}

bool MessageAuthorTitle::isPressable() const {
  return _messageInGroup && std::holds_alternative<core::MessageParticipantSender>(_sender);
}

void MessageAuthorTitle::press() {
  if (isPressable()) showAuthorInPanel(_services, _sender);
}

QString MessageAuthorTitle::shownText() const {
  if (isLoading()) return kLoading;
  const auto labels = _name->findChildren<QLabel*>();
  return labels.isEmpty() ? QString() : labels.first()->text();
}

bool MessageAuthorTitle::isLoading() const {
  // The skeleton's presence is the loading state, so there is no flag to keep in step with the
  // builder.
  const auto skeletons = _name->findChildren<core::ui::Skeleton*>();
  return !skeletons.isEmpty();
}

void MessageAuthorTitle::mouseReleaseEvent(QMouseEvent* event) {
  // The position is in the title's own coordinates, so a press dragged off and released outside
  // does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

}  // namespace lumra::conversation
