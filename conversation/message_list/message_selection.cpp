/*
 * Turns two points, each an item key, a text number and a character offset, into the characters
 * selected in the rows between them. The keys are looked up in the layout again on each call, so
 * the selection follows its items when their indexes shift. Copying and highlighting share one
 * range calculation; copying can also use texts remembered from dropped rows. `rowDropping` has to
 * run while the row's views can still be read.
 */
#include "conversation/message_list/message_selection.h"

#include "conversation/message_list/message_list_layout.h"

namespace lumra::conversation {

MessageSelection::MessageSelection(const MessageListLayout& layout, RowTexts rowTexts)
    : _layout(layout), _rowTexts(std::move(rowTexts)) {}

// The anchor is copied before it is moved, so both ends start equal and nothing is selected until
// `extendTo` moves the focus.
void MessageSelection::begin(Point anchor) {
  clear();
  _anchor = anchor;
  _focus = std::move(anchor);
}

void MessageSelection::extendTo(Point focus) {
  if (_anchor) _focus = std::move(focus);
}

void MessageSelection::clear() {
  _anchor.reset();
  _focus.reset();
  _droppedTexts.clear();
}

// Goes by the text itself, so two different points with no characters between them still count as
// empty.
bool MessageSelection::isEmpty() const {
  return text().isEmpty();
}

std::optional<std::pair<MessageSelection::Point, MessageSelection::Point>>
MessageSelection::ordered() const {
  if (!_anchor || !_focus) return std::nullopt;
  const int anchorIndex = _layout.indexOf(_anchor->key);
  const int focusIndex = _layout.indexOf(_focus->key);
  if (anchorIndex < 0 || focusIndex < 0) return std::nullopt;
  // Older items (higher indexes) stand higher in the list.
  const auto rank = [](int index, const Point& p) { return std::tuple(-index, p.text, p.offset); };
  // With the anchor at index 2 and the focus at index 5, the ranks start with -2 and -5, so the
  // focus comes first. Within one item the text number decides, then the offset.
  if (rank(anchorIndex, *_anchor) <= rank(focusIndex, *_focus)) return std::pair(*_anchor, *_focus);
  return std::pair(*_focus, *_anchor);
}

QStringList MessageSelection::textsOf(const QString& key) const {
  const QList<SelectionHook*> built = _rowTexts(key);
  if (built.isEmpty()) return _droppedTexts.value(key);
  QStringList texts;
  for (const SelectionHook* text : built) texts << text->selectionText();
  return texts;
}

std::pair<int, int> MessageSelection::coveredRange(int index, int textIndex, int length,
                                                   const std::pair<Point, Point>& range) const {
  const auto& [first, last] = range;
  const int firstIndex = _layout.indexOf(first.key);
  const int lastIndex = _layout.indexOf(last.key);
  // Indexes fall from top to bottom: with first at 5 and last at 2, rows 6 and 1 get nothing, and
  // rows 4 and 3 are covered whole.
  if (index > firstIndex || index < lastIndex) return {0, 0};
  int start = 0;
  int end = length;
  if (index == firstIndex) {
    if (textIndex < first.text) return {0, 0};
    if (textIndex == first.text) start = first.offset;
  }
  if (index == lastIndex) {
    if (textIndex > last.text) return {0, 0};
    if (textIndex == last.text) end = last.offset;
  }
  start = std::clamp(start, 0, length);
  // Offsets may be older than the text: 3 to 8 in a text now 5 long gives [3, 5).
  return {start, std::clamp(end, start, length)};
}

QString MessageSelection::text() const {
  const auto range = ordered();
  if (!range) return {};
  QStringList rows;
  for (int index = _layout.indexOf(range->first.key); index >= _layout.indexOf(range->second.key);
       --index) {
    const QStringList texts = textsOf(_layout.items()[size_t(index)].key);
    QStringList parts;
    for (int i = 0; i < texts.size(); ++i) {
      const auto [start, end] = coveredRange(index, i, int(texts[i].size()), *range);
      // Texts without selected characters are skipped, so they leave no blank lines in the copy.
      if (end > start) parts << texts[i].mid(start, end - start);
    }
    if (!parts.isEmpty()) rows << parts.join(u'\n');
  }
  return rows.join(u'\n');
}

void MessageSelection::apply(const QList<QString>& builtKeys) const {
  const auto range = ordered();
  for (const QString& key : builtKeys) {
    // Without a range every text gets (0, 0), which clears its highlight.
    const int index = range ? _layout.indexOf(key) : -1;
    const QList<SelectionHook*> texts = _rowTexts(key);
    for (int i = 0; i < texts.size(); ++i) {
      const auto [start, end] =
          range ? coveredRange(index, i, texts[i]->selectionLength(), *range) : std::pair(0, 0);
      texts[i]->setSelectionRange(start, end);
    }
  }
}

void MessageSelection::rowDropping(const QString& key) {
  const auto range = ordered();
  if (!range) return;
  const int index = _layout.indexOf(key);
  // The texts are kept whole, not cut to the range, because the selection's ends may still move
  // within this row.
  if (index <= _layout.indexOf(range->first.key) && index >= _layout.indexOf(range->second.key))
    _droppedTexts.insert(key, textsOf(key));
}

}  // namespace lumra::conversation
