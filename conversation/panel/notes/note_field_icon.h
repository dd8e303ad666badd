#pragma once

#include <QAbstractButton>
#include <functional>

namespace lumra::conversation {

// A small borderless icon at the end of a note: 16-point glyph, muted or light grey. Without an
// action it only shows.
class NoteFieldIcon final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 16;
  static constexpr QRgb kLightColor = 0xFFDEDEDE;

  NoteFieldIcon(const QString& iconName, std::function<void()> onPressed, bool muted,
                QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kIconSize, kIconSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _glyph;
  bool _muted;
};

}  // namespace lumra::conversation
