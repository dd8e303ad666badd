#include "conversation/messages/menu/message_menu_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "conversation/messages/menu/message_menu_popup.h"

namespace lumra::conversation {

namespace {

// The menu opens with its right edge at the press, a little above it.
constexpr QPoint kMenuOffset{0, -20};

}  // namespace

MessageMenuButton::MessageMenuButton(QWidget* child, ReactionOptionsLoader reactions,
                                     std::function<void(bool)> onHighlightChanged,
                                     std::vector<MessageMenuAction> actions,
                                     MessagePopoverController& popovers, QWidget* parent)
    : QWidget(parent),
      _reactions(std::move(reactions)),
      _onHighlightChanged(std::move(onHighlightChanged)),
      _actions(std::move(actions)),
      _popovers(popovers) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  child->setParent(this);
  layout->addWidget(child);
  _longPress.setSingleShot(true);
  _longPress.setInterval(kLongPressMs);
  connect(&_longPress, &QTimer::timeout, this, [this] { showPopoverMenu(_pressedAt); });
}

MessageMenuButton::~MessageMenuButton() {
  _alive.reset();
  if (_isMenuOpen.value()) _popovers.close();
}

// Children that do not take the press (texts, empty space) pass it up to here.
void MessageMenuButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return showPopoverMenu(event->position().toPoint());
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _pressedAt = event->position().toPoint();
  _longPress.start();
}

// A press that moves away is a drag, not a long press.
void MessageMenuButton::mouseMoveEvent(QMouseEvent* event) {
  if ((event->position().toPoint() - _pressedAt).manhattanLength() >
      QApplication::startDragDistance())
    _longPress.stop();
}

void MessageMenuButton::mouseReleaseEvent(QMouseEvent*) {
  _longPress.stop();
}

// A double click is the row's (a reply), not a press of the menu.
void MessageMenuButton::mouseDoubleClickEvent(QMouseEvent* event) {
  event->ignore();
}

void MessageMenuButton::showPopoverMenu(QPoint position) {
  if (_isMenuOpen.value()) return closeMenu();
  if (_onHighlightChanged) _onHighlightChanged(true);
  _isMenuOpen.set(true);
  auto* popup = new MessageMenuPopup(
      _reactions, _actions, [this](const MessageMenuAction& action) { _onActionSelected(action); },
      [this] { closeMenu(); });
  _popovers.show(this, popup,
                 core::ui::PopoverPlacement{.align = core::ui::PopoverPlacement::Align::end,
                                            .offset = kMenuOffset,
                                            .point = position},
                 [this, alive = std::weak_ptr<const bool>(_alive)] {
                   if (!alive.expired()) closed();
                 });
}

void MessageMenuButton::closeMenu() {
  _isMenuOpen.set(false);
  _popovers.close();
  if (_onHighlightChanged) _onHighlightChanged(false);
}

void MessageMenuButton::_onActionSelected(const MessageMenuAction& action) {
  if (action.callback) action.callback();
  closeMenu();
}

// Closed by anything else, such as a press outside.
void MessageMenuButton::closed() {
  if (!_isMenuOpen.value()) return;
  _isMenuOpen.set(false);
  if (_onHighlightChanged) _onHighlightChanged(false);
}

}  // namespace lumra::conversation
