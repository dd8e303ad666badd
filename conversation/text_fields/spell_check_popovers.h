#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace lumra::conversation {

// The suggestion popover's card: the suggestions side by side between thin dividers, then ×.
// The selected suggestion sits on the muted colour. A click chooses a suggestion or closes.
class SpellCheckSuggestionsView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;

  SpellCheckSuggestionsView(QStringList suggestions, std::function<void(int)> onSelect,
                            std::function<void()> onClose, QWidget* parent = nullptr);

  void setSelectedIndex(std::optional<int> index);
  // Where suggestion `index` is drawn; the close box after the last.
  QRect itemRect(int index) const;
  QRect closeRect() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QStringList _suggestions;
  std::function<void(int)> _onSelect;
  std::function<void()> _onClose;
  std::optional<int> _selected;
  std::vector<QRect> _items;
};

// The revert popover's card: the typed word and a revert icon, highlighted from the keyboard.
class AutocorrectRevertView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;

  AutocorrectRevertView(QString typedWord, std::function<void()> onRevert,
                        QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  bool highlighted() const { return _highlighted; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString _typedWord;
  std::function<void()> _onRevert;
  bool _highlighted = false;
};

}  // namespace lumra::conversation
