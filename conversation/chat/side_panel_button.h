#pragma once

#include <QAbstractButton>

#include "conversation/chat/opacity_fade.h"

namespace lumra::conversation {

// The header's sidebar glyph: the primary colour under the pointer, muted otherwise; faded
// out while it has no action.
class SidePanelButton final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kGlyphSize = 18;
  static constexpr char32_t kGlyph = 0xF45E;
  static constexpr int kFadeMs = 50;

  explicit SidePanelButton(QWidget* parent = nullptr);

  void setFaded(bool faded) { _fade.fadeTo(faded ? 0 : 1); }
  qreal opacity() const { return _fade.value(); }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool _hovered = false;
  OpacityFade _fade{*this, kFadeMs, 1};
};

}  // namespace lumra::conversation
