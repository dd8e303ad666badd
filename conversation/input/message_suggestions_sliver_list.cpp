/*
 * Shows the suggestions as a column of entries that is rebuilt whole on each change. The
 * constructor and setSuggestions both end in rebuild, which deletes the old entries, adds numbered
 * new ones and, for a visible list, eases the maximum height towards the new size. A list shown
 * immediately skips the placeholders, the fades and the easing.
 */
#include "conversation/input/message_suggestions_sliver_list.h"

#include <QVBoxLayout>

#include "conversation/input/chat_message_suggestion_widget.h"
#include "core/ui/widget_opacity.h"

namespace lumra::conversation {

namespace {

constexpr int kGap = 8;
constexpr int kResizeMs = 150;
constexpr int kFadeMs = 250;

// Fades `entry` in from transparent, a little after the one above it.
void fadeIn(QWidget* entry, int index) {
  core::ui::setWidgetOpacity(entry, 0);
  auto* fade = new QVariantAnimation(entry);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  // The extra time is spent transparent, so each fade itself lasts 250 ms. Index 2 runs 250 + 2 *
  // 125 = 500 ms and stays at 0 until 2 / 4 of it, so it starts after 250 ms.
  fade->setDuration(kFadeMs + index * kFadeMs / 2);
  fade->setKeyValueAt(double(index) / (index + 2), 0.0);
  QObject::connect(fade, &QVariantAnimation::valueChanged, entry, [entry](const QVariant& value) {
    core::ui::setWidgetOpacity(entry, value.toReal());
  });
  // The animation deletes itself at the end, and as a child of the entry it also goes when a
  // rebuild deletes the entry midway.
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

MessageSuggestionsSliverList::MessageSuggestionsSliverList(
    std::vector<Suggestion> suggestions, std::function<void(const Suggestion&)> onPressed,
    bool isLoading, bool showImmediately, QWidget* parent)
    : QWidget(parent),
      _suggestions(std::move(suggestions)),
      _onPressed(std::move(onPressed)),
      _isLoading(isLoading),
      _showImmediately(showImmediately),
      _resize(new QVariantAnimation(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  _resize->setDuration(kResizeMs);
  _resize->setEasingCurve(QEasingCurve::OutCubic);
  connect(_resize, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& height) { setMaximumHeight(height.toInt()); });
  // Lifts the cap once the ease is over, or the list could not grow past that height later.
  connect(_resize, &QVariantAnimation::finished, this,
          [this] { setMaximumHeight(QWIDGETSIZE_MAX); });
  // Needs the layout and the resize animation, so it comes last.
  rebuild(false);
}

void MessageSuggestionsSliverList::setSuggestions(std::vector<Suggestion> suggestions,
                                                  bool isLoading) {
  _suggestions = std::move(suggestions);
  _isLoading = isLoading;
  rebuild(!_showImmediately);
}

void MessageSuggestionsSliverList::rebuild(bool animated) {
  // The ease starts from the height the list had with its old entries.
  const int before = height();
  auto* column = static_cast<QVBoxLayout*>(layout());
  // The loop runs over a separate vector, so taking entries out of the layout does not upset it.
  for (auto* entry : entries()) {
    column->removeWidget(entry);
    delete entry;
  }
  // Loading only matters to a list that fills in; one shown at once has its suggestions.
  const bool loading = _isLoading && !_showImmediately;
  const int count = loading ? kLoadingCount : int(_suggestions.size());
  for (int i = 0; i < count; ++i) {
    std::function<void()> press;
    QString text;
    if (!loading) {
      text = _suggestions[i].messageText;
      // Each press carries its own copy of the suggestion. Without a callback press stays empty,
      // and the entry disables itself.
      if (_onPressed) press = [this, suggestion = _suggestions[i]] { _onPressed(suggestion); };
    }
    auto* entry = new ChatMessageSuggestionWidget(text, i + 1, std::move(press), this);
    column->addWidget(entry, 0, Qt::AlignLeft);
    if (!_showImmediately) fadeIn(entry, i);
  }
  // A hidden list has no change to show, so it takes its new size without easing.
  if (!animated || !isVisible()) return;
  // A change during an ease starts a new one from the height reached so far.
  _resize->stop();
  _resize->setStartValue(before);
  _resize->setEndValue(sizeHint().height());
  _resize->start();
}

std::vector<ChatMessageSuggestionWidget*> MessageSuggestionsSliverList::entries() const {
  std::vector<ChatMessageSuggestionWidget*> found;
  for (int i = 0; i < layout()->count(); ++i)
    if (auto* entry = qobject_cast<ChatMessageSuggestionWidget*>(layout()->itemAt(i)->widget()))
      found.push_back(entry);
  return found;
}

}  // namespace lumra::conversation
