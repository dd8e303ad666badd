#include "conversation/messages/menu/message_menu_button.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "conversation/message_list/long_press_event.h"
#include "conversation/messages/menu/message_menu_popup.h"

namespace lumra::conversation {

namespace {

// The menu opens with its right edge at the press, its top 20 above it, whatever the row's size.
// Centred on the row and shifted by fixed offsets, it would meet the press in one row size only.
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
}

MessageMenuButton::~MessageMenuButton() {
  _alive.reset();
  if (_isMenuOpen.value()) _popovers.close();
}

bool MessageMenuButton::event(QEvent* event) {
  if (event->type() != LongPressEvent::eventType()) return QWidget::event(event);
  showPopoverMenu(static_cast<LongPressEvent*>(event)->position());
  event->accept();
  return true;
}

// Children that do not take the press (texts, empty space) pass it up to here; a left press goes
// on to the list.
void MessageMenuButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return showPopoverMenu(event->position().toPoint());
  event->ignore();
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
