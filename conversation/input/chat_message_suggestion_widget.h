#pragma once

#include <QAbstractButton>
#include <functional>

#include "core/ui/looping_animation.h"

namespace lumra::conversation {

// One numbered reply suggestion. Without a text it shows a shimmering placeholder; without a
// press action it cannot be pressed. Never takes the keyboard focus.
class ChatMessageSuggestionWidget final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr auto kPlaceholder = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.";

  ChatMessageSuggestionWidget(QString text, int number, std::function<void()> onPressed,
                              QWidget* parent = nullptr);

  int number() const { return _number; }
  bool showsPlaceholder() const { return text().isEmpty(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textBox(int width) const;
  QString numberText() const;

  int _number;
  core::ui::LoopingAnimation* _shimmer = nullptr;
};

}  // namespace lumra::conversation
