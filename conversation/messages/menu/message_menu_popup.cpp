/*
 * Builds a message's menu in two stages. The constructor lays out the card of actions at once,
 * then starts loading the reactions; when they arrive, showReactions() puts their bar above the
 * card and resizes the surrounding popover. Clicks leave through callbacks: an action is handed to
 * onActionSelected, whose receiver closes the menu, while a reaction runs its own select and then
 * _onClose.
 */
#include "conversation/messages/menu/message_menu_popup.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/assets/bootstrap_icons.h"
#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr QRgb kCardColor = 0xFF1B1B1B;
constexpr QRgb kSelectedColor = 0xFF242425;
constexpr int kActionsMaxWidth = 100;
constexpr int kMenuGap = 8;
constexpr int kActionIconSize = 14;

// A #1B1B1B surface with a soft shadow, rounded by `radius`.
class MenuCard final : public QWidget {
 public:
  MenuCard(qreal radius, QWidget* parent) : QWidget(parent), _radius(radius) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(10);
    setGraphicsEffect(shadow);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgba(kCardColor));
    painter.setBrush(QColor::fromRgba(kCardColor));
    // Capped at half the height, so a large radius gives round ends: the 40-high reaction bar asks
    // for 100 and gets 20, while the action card keeps its 8 once it is at least 16 high.
    const qreal radius = std::min(_radius, height() / 2.0);
    // The half-pixel inset keeps the one-wide outline inside the widget and on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }

 private:
  qreal _radius;
};

// One reaction, on a round #242425 ground when it is the user's.
class ReactionButton final : public QAbstractButton {
 public:
  ReactionButton(const ReactionOption& option, QWidget* parent)
      : QAbstractButton(parent), _selected(option.selected) {
    setFixedSize(MessageMenuPopup::kOptionSize, MessageMenuPopup::kOptionSize);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (auto* icon = option.icon(this, MessageMenuPopup::kIconSize)) {
      // Without this the icon could take the click meant for the button.
      icon->setAttribute(Qt::WA_TransparentForMouseEvents);
      layout->addWidget(icon, 0, Qt::AlignCenter);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Hovering shares the selected ground, hence the repaints on enter and leave.
    if (!_selected && !underMouse()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kSelectedColor));
    painter.drawEllipse(QRectF(rect()));
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  bool _selected;
};

}  // namespace

MessageMenuPopup::MessageMenuPopup(ReactionOptionsLoader reactions,
                                   std::vector<MessageMenuAction> actions,
                                   std::function<void(const MessageMenuAction&)> onActionSelected,
                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _onClose(std::move(onClose)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kMenuGap);
  // Keeps the popup at its layout's size hint, so it grows by itself when the bar is inserted
  // later.
  column->setSizeConstraint(QLayout::SetFixedSize);
  if (!actions.empty()) {
    _card = new MenuCard(8, this);
    _card->setMaximumWidth(kActionsMaxWidth);
    auto* list = new QVBoxLayout(_card);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const auto& icons = core::BootstrapIcons::app();
    for (const auto& action : actions) {
      auto* button = new core::ui::Button(action.label, core::ui::ButtonVariant::ghost, _card);
      button->setButtonSize(core::ui::ButtonSize::compact);
      // An icon name the font does not know leaves a button with its label alone.
      if (icons.codePoint(action.icon)) {
        button->setIcon(icons.icon(action.icon, kActionIconSize,
                                   core::ui::appTheme().colors.accentForeground));
        button->setIconSize(QSize(kActionIconSize, kActionIconSize));
      }
      button->setAccessibleName(action.label);
      // The callback and the action are captured by copy, since the constructor's parameters are
      // gone by the time of a click.
      connect(button, &QAbstractButton::clicked, this,
              [onActionSelected, action] { onActionSelected(action); });
      list->addWidget(button);
    }
    column->addWidget(_card, 0, Qt::AlignRight);
  }
  if (reactions) core::fireAndForget(loadReactions(this, std::move(reactions)), "loading reactions");
}

// The loader is a by-value parameter so that it lives as long as the suspended call, and the
// QPointer tells whether the popup was closed meanwhile.
QCoro::Task<> MessageMenuPopup::loadReactions(QPointer<MessageMenuPopup> self,
                                              ReactionOptionsLoader load) {
  std::vector<ReactionOption> options;
  try {
    options = co_await load();
  } catch (const std::exception&) {
    // The menu stays usable without its bar.
    co_return;
  }
  if (self && !options.empty()) self->showReactions(std::move(options));
}

void MessageMenuPopup::showReactions(std::vector<ReactionOption> options) {
  _bar = new MenuCard(100, this);
  _bar->setFixedSize(kBarWidth, kBarHeight);
  auto* scroll = new QScrollArea(_bar);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(false);
  scroll->viewport()->setAutoFillBackground(false);
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(4, 4, 4, 4);
  rowLayout->setSpacing(0);
  for (const auto& option : options) {
    auto* button = new ReactionButton(option, row);
    // Copies select, because the options are destroyed when showReactions() returns.
    connect(button, &QAbstractButton::clicked, this, [this, select = option.select] {
      select();
      if (_onClose) _onClose();
    });
    rowLayout->addWidget(button);
  }
  // The scroll area does not resize the row, so it must take its full width here. With 4 of
  // padding at each end, 7 options need 7 × 32 + 8 = 232 and fit the 240 bar; 8 need 264 and have
  // to be scrolled.
  row->adjustSize();
  // Hands the parentless row to the scroll area. This also turns on the row's background filling,
  // so switching that off has to come afterwards.
  scroll->setWidget(row);
  // The scroll area paints its widget's background; the bar's card shows through instead.
  row->setAutoFillBackground(false);
  // Set once and without a layout, which is enough because the bar's size is fixed.
  scroll->setGeometry(_bar->rect());
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, _bar, 0, Qt::AlignRight);
  // The popover may have been sized for the card alone, before the bar existed.
  if (auto* popover = parentWidget()) popover->adjustSize();
}

}  // namespace lumra::conversation
