#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace lumra::core::ui {
class Button;
class PopoverPanel;
}  // namespace lumra::core::ui

namespace lumra::conversation {

// A one-line field that shows chosen items as removable chips and, while it has the focus and
// there are suggestions, a list of them under it to pick with the keyboard or the pointer. It
// keeps no items: its owner hands it the chips and the suggestions and hears every choice and
// removal. This part knows items only by position; `ChipInput<T>` gives them a type. GUI thread.
class ChipInputState : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPopoverMaxHeight = 300;

  QLineEdit& text() { return *_text; }
  // -1 while nothing is highlighted.
  int highlightedIndex() const { return _highlighted; }
  bool popoverOpen() const;
  // The rows of the open popover, in order; empty while it is closed.
  std::vector<core::ui::Button*> popoverRows() const;
  // The close buttons of the chips, in order.
  const std::vector<QAbstractButton*>& chipCloseButtons() const { return _closeButtons; }
  // The typed text shown beside the chips while the field is left; null in the other layouts.
  QWidget* typedTextBesideChips() const { return _typedText; }

 protected:
  explicit ChipInputState(QWidget* parent);
  ~ChipInputState() override;

  virtual int chipCount() const = 0;
  virtual int suggestionCount() const = 0;
  virtual QWidget* buildChip(int index) = 0;
  virtual QWidget* buildSuggestion(int index) = 0;
  virtual QWidget* buildSuggestionTrailing(int index) = 0;
  virtual void suggestionChosen(int index) = 0;
  virtual void chipRemoved(int index) = 0;
  virtual void popoverChanged(bool open) = 0;

  // The owner handed new chips, or new suggestions.
  void onChipsChanged();
  void onSuggestionsChanged();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool handleKey(const QKeyEvent& event);
  void select();
  void next();
  void previous();
  void choose(int index);
  void setHighlighted(int index);
  void relayout();
  void updatePopover();
  void openPopover();
  void closePopover();
  void fillPopover();
  void placePopover();

  QLineEdit* _text;
  QWidget* _chips = nullptr;
  QWidget* _typedText = nullptr;
  QPointer<core::ui::PopoverPanel> _popover;
  std::vector<core::ui::Button*> _rows;
  std::vector<QAbstractButton*> _closeButtons;
  int _highlighted = -1;
  bool _focused = false;
};

// `ChipInputState` over items of type T (compared with ==).
template <typename T>
class ChipInput final : public ChipInputState {
 public:
  struct Config {
    std::function<QWidget*(const T& item)> chipBuilder;
    std::function<QWidget*(const T& item)> suggestionBuilder;
    std::function<QWidget*(int index, const T& item)> suggestionTrailingBuilder;
    std::function<void(int index)> onSuggestionChosen;
    std::function<void(std::vector<T> chips)> onChipsChanged;
    std::function<void(bool open)> onPopoverChanged;
  };

  explicit ChipInput(Config config, QWidget* parent = nullptr)
      : ChipInputState(parent), _config(std::move(config)) {
    onChipsChanged();
  }

  const std::vector<T>& chips() const { return _chips; }
  const std::vector<T>& suggestions() const { return _suggestions; }
  void setChips(std::vector<T> chips) {
    _chips = std::move(chips);
    onChipsChanged();
  }
  void setSuggestions(std::vector<T> suggestions) {
    if (suggestions == _suggestions) return;
    _suggestions = std::move(suggestions);
    onSuggestionsChanged();
  }

 protected:
  int chipCount() const override { return static_cast<int>(_chips.size()); }
  int suggestionCount() const override { return static_cast<int>(_suggestions.size()); }
  QWidget* buildChip(int index) override { return _config.chipBuilder(_chips[index]); }
  QWidget* buildSuggestion(int index) override {
    return _config.suggestionBuilder(_suggestions[index]);
  }
  QWidget* buildSuggestionTrailing(int index) override {
    return _config.suggestionTrailingBuilder(index, _suggestions[index]);
  }
  void suggestionChosen(int index) override { _config.onSuggestionChosen(index); }
  void chipRemoved(int index) override {
    auto rest = _chips;
    rest.erase(rest.begin() + index);
    _config.onChipsChanged(std::move(rest));
  }
  void popoverChanged(bool open) override { _config.onPopoverChanged(open); }

 private:
  Config _config;
  std::vector<T> _chips;
  std::vector<T> _suggestions;
};

}  // namespace lumra::conversation
