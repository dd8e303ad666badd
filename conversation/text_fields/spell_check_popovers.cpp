/*
 * Draws two small cards by hand and reports clicks on them through callbacks. The suggestions card
 * works out its item rectangles once, in the constructor, and painting, hit testing and the size
 * all use them, so what is drawn and what is clickable agree. The revert card is one single target
 * and derives its layout from its current width.
 */
#include "conversation/text_fields/spell_check_popovers.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kIconBox = 20;
constexpr int kPopoverIconSize = 12;
constexpr int kTextSide = 4;
constexpr int kTextBottom = 2;
constexpr int kDividerClear = 8;
constexpr int kRevertTextLeft = 6;
constexpr char32_t kCloseGlyph = 0xF62A;   // x
constexpr char32_t kRevertGlyph = 0xF117;  // arrow-counterclockwise

// Both cards measure and draw with this font; using another for either would make the text miss
// its box.
QFont smallFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::sm);
}

// Leaves its own font and pen set on the painter, so text drawn afterwards must set them again.
void drawGlyph(QPainter& painter, QRect box, char32_t glyph, const QColor& color) {
  painter.setFont(core::BootstrapIcons::app().font(kPopoverIconSize));
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, core::BootstrapIcons::glyph(glyph));
}

}  // namespace

SpellCheckSuggestionsView::SpellCheckSuggestionsView(QStringList suggestions,
                                                     std::function<void(int)> onSelect,
                                                     std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      _suggestions(std::move(suggestions)),
      _onSelect(std::move(onSelect)),
      _onClose(std::move(onClose)) {
  setCursor(Qt::PointingHandCursor);
  const QFontMetrics metrics(smallFont());
  int x = 0;
  // A suggestion 30 px wide gets an item of 38 px at x 0 to 37; its divider is at 38 and the next
  // item starts at 39.
  for (const auto& suggestion : _suggestions) {
    const int width = metrics.horizontalAdvance(suggestion) + 2 * kTextSide;
    _items.emplace_back(x, 0, width, kHeight);
    x += width + 1;  // the divider
  }
  resize(sizeHint());
}

// An index outside the suggestions throws, as vector's at does.
QRect SpellCheckSuggestionsView::itemRect(int index) const {
  return _items.at(index);
}

// QRect's right() is the last pixel inside, so adding 2 steps over the divider: after an item
// ending at 37 the box starts at 39, and the card is 59 px wide. Without suggestions the box
// starts at 0.
QRect SpellCheckSuggestionsView::closeRect() const {
  const int x = _items.empty() ? 0 : _items.back().right() + 2;
  return {x, (kHeight - kIconBox) / 2, kIconBox, kIconBox};
}

QSize SpellCheckSuggestionsView::sizeHint() const {
  return {closeRect().right() + 1, kHeight};
}

// An index that matches no suggestion simply highlights none.
void SpellCheckSuggestionsView::setSelectedIndex(std::optional<int> index) {
  if (_selected == index) return;
  _selected = index;
  update();
}

void SpellCheckSuggestionsView::paintEvent(QPaintEvent*) {
  const auto& colors = core::ui::appTheme().colors;
  QPainter painter(this);
  painter.setFont(smallFont());
  for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
    const auto& item = _items[i];
    if (_selected == i) painter.fillRect(item, colors.mutedForeground);
    painter.setPen(colors.popoverForeground);
    // Cutting 2 px off the bottom of the box lifts the centred text by 1 px.
    painter.drawText(item.adjusted(kTextSide, 0, -kTextSide, -kTextBottom), Qt::AlignCenter,
                     _suggestions[i]);
    painter.setPen(colors.border);
    const int divider = item.right() + 1;
    painter.drawLine(divider, kDividerClear, divider, kHeight - kDividerClear);
  }
  drawGlyph(painter, closeRect(), kCloseGlyph, colors.mutedForeground);
}

void SpellCheckSuggestionsView::mousePressEvent(QMouseEvent* event) {
  const auto point = event->position().toPoint();
  for (int i = 0; i < static_cast<int>(_items.size()); ++i) {
    if (_items[i].contains(point)) {
      // Returns right after the callback, so no member is read once it has run. A click on a
      // divider lies in no rectangle and does nothing.
      _onSelect(i);
      return;
    }
  }
  if (closeRect().contains(point)) _onClose();
}

AutocorrectRevertView::AutocorrectRevertView(QString typedWord, std::function<void()> onRevert,
                                             QWidget* parent)
    : QWidget(parent), _typedWord(std::move(typedWord)), _onRevert(std::move(onRevert)) {
  setCursor(Qt::PointingHandCursor);
  resize(sizeHint());
}

// The text's left inset, the word and the icon box: a word 40 px wide gives 6 + 40 + 20 = 66.
QSize AutocorrectRevertView::sizeHint() const {
  return {kRevertTextLeft + QFontMetrics(smallFont()).horizontalAdvance(_typedWord) + kIconBox,
          kHeight};
}

void AutocorrectRevertView::setHighlighted(bool highlighted) {
  if (_highlighted == highlighted) return;
  _highlighted = highlighted;
  update();
}

void AutocorrectRevertView::paintEvent(QPaintEvent*) {
  const auto& colors = core::ui::appTheme().colors;
  QPainter painter(this);
  if (_highlighted) painter.fillRect(rect(), colors.mutedForeground);
  painter.setFont(smallFont());
  painter.setPen(colors.popoverForeground);
  // The reverse of sizeHint: at 66 px wide the word has 40 px left and the icon starts at 46. In a
  // wider card the icon stays at the right edge.
  const QRect text(kRevertTextLeft, 0, width() - kRevertTextLeft - kIconBox, kHeight);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, _typedWord);
  const QRect icon(width() - kIconBox, (kHeight - kIconBox) / 2, kIconBox, kIconBox);
  drawGlyph(painter, icon, kRevertGlyph, _highlighted ? colors.primary : colors.mutedForeground);
}

// The position is not looked at: a press on the word reverts just as one on the icon does.
void AutocorrectRevertView::mousePressEvent(QMouseEvent*) {
  _onRevert();
}

}  // namespace lumra::conversation
