/*
 * Draws a text field with removable chips and drives the suggestion list under it by keyboard,
 * pointer and focus. Keys reach the code through an event filter on the line edit, which moves the
 * highlight or reports a choice to the subclass; the subclass then calls back when its chips or
 * suggestions change. New chips, and a change of focus, rebuild the field's layout, while new
 * suggestions rebuild an open popover. Chips and rows are tied to their item by position alone, so
 * both have to be rebuilt whenever their list changes.
 */
#include "conversation/text_fields/chip_input.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/button.h"
#include "core/ui/painting.h"
#include "core/ui/popover.h"
#include "core/ui/theme.h"
#include "core/ui/widget_opacity.h"
#include "core/ui/wrap_layout.h"

namespace lumra::conversation {

namespace {

// Sizes in pixels at scaling 1.
constexpr qreal kChipGap = 4;
constexpr qreal kChipsSide = 6;
constexpr qreal kTrailingGap = 10;
constexpr qreal kPopoverGap = 4;
constexpr qreal kListPadding = 4;
constexpr int kRowHeight = 32;

// Rounds to whole pixels: at scaling 1.25 a row of 32 becomes 40 and a gap of 10 becomes 13.
int scaled(qreal pixels) {
  return qRound(pixels * core::ui::appTheme().scaling);
}

// One chosen item: its view and a close button on the secondary colour.
class Chip final : public QWidget {
 public:
  Chip(QWidget* view, std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    const auto& theme = core::ui::appTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.spacingPx(2), 0, 0, 0);
    row->setSpacing(theme.spacingPx(1));
    // The chip becomes the parent of the view its caller built, so the view is destroyed together
    // with the chip.
    view->setParent(this);
    row->addWidget(view);
    _close = core::ui::glyphButton(QStringLiteral("x"), core::ui::ButtonVariant::ghost,
                                   theme.spacingPx(6), this);
    _close->setAccessibleName(QStringLiteral("Remove"));
    connect(_close, &QAbstractButton::clicked, this, std::move(onClose));
    row->addWidget(_close);
  }
  QAbstractButton* closeButton() const { return _close; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& theme = core::ui::appTheme();
    QPainter painter(this);
    core::ui::paintSurface(painter, rect(), theme.radiusMd(), theme.colors.secondary,
                           theme.colors.secondary);
  }

 private:
  QAbstractButton* _close;
};

int digitOf(int key) {
  return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

}  // namespace

ChipInputState::ChipInputState(QWidget* parent) : QWidget(parent), _text(new QLineEdit(this)) {
  const auto& theme = core::ui::appTheme();
  _text->setFrame(false);
  _text->setPlaceholderText(QStringLiteral("Enter phone number, email or name"));
  _text->setFont(theme.typography.font(core::ui::TextSize::sm));
  _text->setTextMargins(scaled(kChipsSide), scaled(kChipsSide), scaled(kChipsSide),
                        scaled(kChipsSide));
  _text->setAttribute(Qt::WA_MacShowFocusRect, false);
  _text->setStyleSheet(QStringLiteral("background: transparent;"));
  // The filter sees keys before the line edit does, which is how Tab, Return and the arrows can be
  // taken for the suggestion list. The focus proxy below sends focus given to this widget on to
  // the line edit.
  _text->installEventFilter(this);
  setFocusProxy(_text);
  setCursor(Qt::IBeamCursor);
}

ChipInputState::~ChipInputState() {
  // The popover is a child of the window, not of this widget, so it would outlive the field. If
  // the window destroyed it first, the `QPointer` is already null.
  if (_popover) delete _popover.data();
}

bool ChipInputState::popoverOpen() const {
  return !_popover.isNull();
}

std::vector<core::ui::Button*> ChipInputState::popoverRows() const {
  // `_rows` is cleared by `closePopover`, but not when the window destroys the popover itself, so
  // the stored pointers count only while `_popover` is set.
  return _popover ? _rows : std::vector<core::ui::Button*>{};
}

void ChipInputState::onChipsChanged() {
  relayout();
}

void ChipInputState::onSuggestionsChanged() {
  // An open popover is rebuilt first, even for an empty list; `updatePopover` then closes it if no
  // suggestions are left or the focus is gone, and opens one if none was open.
  if (_popover) fillPopover();
  updatePopover();
}

bool ChipInputState::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _text) return false;
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (event->type() == QEvent::ShortcutOverride) {
        // Ours before any window shortcut; the press that follows does the work.
        if (key->key() == Qt::Key_Tab || digitOf(key->key()) >= 0) event->accept();
        return false;
      }
      // Returning true keeps a handled key from the line edit, so Tab does not move the focus,
      // even when there are no suggestions.
      if (!handleKey(*key)) return false;
      key->accept();
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // After the frame: the focus may be moving on, or the window going.
      QTimer::singleShot(0, this, [this] {
        // `_focused` is the focus state the last layout was built for. If the focus left and came
        // back before this ran, the two agree and the chips are not rebuilt.
        if (_text->hasFocus() != _focused) relayout();
        updatePopover();
      });
      return false;
    default:
      return false;
  }
}

bool ChipInputState::handleKey(const QKeyEvent& event) {
  const int key = event.key();
  if (event.modifiers() & Qt::ControlModifier) {
    const int digit = digitOf(key);
    if (digit < 0) return false;
    // Digits 1 to 9 pick positions 0 to 8, and 0 picks the tenth row, position 9. A digit past the
    // end of the list is still consumed, but chooses nothing.
    const int position = digit == 0 ? 9 : digit - 1;
    if (position < suggestionCount()) choose(position);
    return true;
  }
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      select();
      return true;
    case Qt::Key_Down:
      next();
      return true;
    case Qt::Key_Up:
      previous();
      return true;
    default:
      return false;
  }
}

void ChipInputState::select() {
  const int count = suggestionCount();
  // With no valid highlight, the first press only highlights the first row and a second press
  // chooses it. The upper bound matters because the list may have shrunk since the highlight was
  // set.
  if (_highlighted < 0 || _highlighted >= count) {
    if (count > 0) setHighlighted(0);
    return;
  }
  choose(_highlighted);
}

void ChipInputState::next() {
  const int count = suggestionCount();
  // From -1 this moves to row 0, and from the last row it wraps to row 0. An empty list leaves the
  // highlight alone.
  if (_highlighted < count - 1)
    setHighlighted(_highlighted + 1);
  else if (count > 0)
    setHighlighted(0);
}

void ChipInputState::previous() {
  const int count = suggestionCount();
  // Covers both the first row and no highlight at all (-1): either way the highlight goes to the
  // last row.
  if (_highlighted <= 0) {
    if (count > 0) setHighlighted(count - 1);
  } else {
    setHighlighted(_highlighted - 1);
  }
}

void ChipInputState::choose(int index) {
  // The subclass hears the choice while the typed text is still in place; the text and the
  // highlight are reset afterwards. This does not close the popover: a clicked row does that
  // itself, and after a key it stays until the suggestions or the focus change.
  suggestionChosen(index);
  _text->clear();
  setHighlighted(-1);
}

void ChipInputState::setHighlighted(int index) {
  // The index is stored even when there are no rows, and `fillPopover` applies it again to the
  // rows it builds.
  _highlighted = index;
  for (int i = 0; i < static_cast<int>(_rows.size()); ++i)
    _rows[i]->setVariant(i == index ? core::ui::ButtonVariant::secondary
                                    : core::ui::ButtonVariant::ghost);
}

// No chips: the text alone. Chips with the focus: the chips, then the text under them. Chips
// without it: the chips and the typed text over the text, which keeps its place unseen.
void ChipInputState::relayout() {
  _focused = _text->hasFocus();
  // A widget holds one layout at a time, so the old one has to go before a new one is installed.
  // Deleting a layout leaves its widgets alive, which is why `_text` survives with its content and
  // focus.
  delete layout();
  // Deletion is deferred because this can run inside the click of a chip's own close button, when
  // the owner answers the removal with new chips. The typed-text label and the close buttons
  // belong to `_chips`, so their pointers are dropped along with it.
  if (_chips) _chips->deleteLater();
  _chips = nullptr;
  _typedText = nullptr;
  _closeButtons.clear();
  core::ui::setWidgetOpacity(_text, 1.0);
  const int count = chipCount();
  if (count == 0) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_text);
    return;
  }
  _chips = new QWidget(this);
  auto* chips = new core::ui::WrapLayout(scaled(kChipGap), scaled(kChipGap), _chips);
  for (int i = 0; i < count; ++i) {
    // Capturing the position is enough, since a new chip list comes through here and replaces
    // these chips.
    auto* chip = new Chip(buildChip(i), [this, i] { chipRemoved(i); }, _chips);
    _closeButtons.push_back(chip->closeButton());
    chips->addWidget(chip);
  }
  if (_focused) {
    chips->setContentsMargins(scaled(kChipsSide), scaled(kChipsSide), scaled(kChipsSide), 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_chips);
    column->addWidget(_text);
  } else {
    chips->setContentsMargins(scaled(kChipsSide), scaled(kChipGap), scaled(kChipsSide),
                              scaled(kChipGap));
    if (!_text->text().isEmpty()) {
      auto* typed = new QLabel(_text->text(), _chips);
      typed->setFont(_text->font());
      // Typed text is shown literally; by default a label would render text that looks like HTML
      // as markup.
      typed->setTextFormat(Qt::PlainText);
      _typedText = typed;
      chips->addWidget(typed);
    }
    // The line edit is made transparent instead of hidden, so it keeps its space in the grid and
    // can still take the focus when the field is clicked.
    core::ui::setWidgetOpacity(_text, 0.0);
    auto* stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(_text, 0, 0);
    stack->addWidget(_chips, 0, 0, Qt::AlignVCenter);
  }
  _chips->show();
  // The chips share a grid cell with the text when the field is not focused, so they must be on
  // top to be clickable.
  _chips->raise();
}

void ChipInputState::updatePopover() {
  if (suggestionCount() > 0 && _text->hasFocus()) {
    // An open popover is left as it is and not reported again. The closing path below does report,
    // even when nothing was open, so the subclass can hear false several times in a row.
    if (_popover) return;
    popoverChanged(true);
    openPopover();
    return;
  }
  closePopover();
  popoverChanged(false);
}

void ChipInputState::openPopover() {
  fillPopover();
}

void ChipInputState::closePopover() {
  if (!_popover) return;
  // A row may be the one whose press closes it.
  _popover->hide();
  _popover->deleteLater();
  // Cleared at once, so `popoverOpen` is false although the panel itself lives until the event
  // loop deletes it.
  _popover = nullptr;
  _rows.clear();
}

void ChipInputState::fillPopover() {
  // Replaces any open panel without reporting a change, since from outside the popover stays open.
  closePopover();
  const auto& theme = core::ui::appTheme();
  auto* list = new QWidget();
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const int count = suggestionCount();
  for (int i = 0; i < count; ++i) {
    auto* row = new core::ui::Button(QString(), core::ui::ButtonVariant::ghost, list);
    // A click must not take the focus from the line edit, because losing it closes the popover.
    row->setFocusPolicy(Qt::NoFocus);
    row->setFixedHeight(scaled(kRowHeight));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* content = new QHBoxLayout(row);
    content->setContentsMargins(theme.spacingPx(2), 0, theme.spacingPx(2), 0);
    content->setSpacing(scaled(kTrailingGap));
    auto* view = buildSuggestion(i);
    auto* trailing = buildSuggestionTrailing(i);
    trailing->setFont(theme.typography.font(core::ui::TextSize::xs));
    for (auto* part : {view, trailing}) {
      part->setParent(row);
      // The content lies on top of the button, so it lets the mouse through; otherwise it could
      // swallow the click meant for the row.
      part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    content->addWidget(view, 1);
    content->addWidget(trailing);
    connect(row, &QAbstractButton::clicked, this, [this, i] {
      choose(i);
      // Closes whatever panel is open by now, including one rebuilt because the choice brought new
      // suggestions.
      closePopover();
      popoverChanged(false);
    });
    column->addWidget(row);
    _rows.push_back(row);
  }
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  scroll->setStyleSheet(QStringLiteral("background: transparent;"));
  // The popover is as tall as its rows up to the limit, then scrolls: at scaling 1, five rows take
  // 160 pixels, while ten would need 320 and are held at 300.
  scroll->setFixedHeight(std::min(list->sizeHint().height(), kPopoverMaxHeight));
  _popover = new core::ui::PopoverPanel(scroll, window());
  _popover->setPadding(scaled(kListPadding));
  setHighlighted(_highlighted);
  placePopover();
  _popover->show();
  _popover->raise();
}

void ChipInputState::placePopover() {
  if (!_popover) return;
  const int margin = core::ui::PopoverPanel::shadowMargin();
  // The panel includes a shadow margin on each side. It is made wider by both margins and moved
  // back by one, so its visible edge lines up with the field: with a width of 200 and a margin of
  // 10, it is 220 wide and starts 10 to the left.
  _popover->setFixedWidth(width() + 2 * margin);
  _popover->adjustSize();
  const QPoint origin = core::ui::toWindow(this, QPoint(0, height() + scaled(kPopoverGap)));
  _popover->move(origin - QPoint(margin, margin));
}

void ChipInputState::mousePressEvent(QMouseEvent* event) {
  // A press on the chips or the empty space around them starts typing, as if the text itself had
  // been pressed.
  _text->setFocus(Qt::MouseFocusReason);
  event->accept();
}

void ChipInputState::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  core::ui::paintSurface(painter, rect(), theme.radiusMd(), Qt::transparent, theme.colors.border);
}

void ChipInputState::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The popover is positioned in window coordinates, so it does not follow the field by itself.
  placePopover();
}

void ChipInputState::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePopover();
}

}  // namespace lumra::conversation
