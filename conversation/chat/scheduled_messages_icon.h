#pragma once

#include <QAbstractButton>

namespace lumra::conversation {

// The header's toggle of the scheduled messages: a clock, blue while they are shown, with a
// count badge over its corner that turns red when one of them failed.
class ScheduledMessagesIcon final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr QRgb kShownColor = 0xFF1F8FFF;
  static constexpr QRgb kFailedColor = 0xFFEF4444;
  static constexpr QRgb kCountColor = 0xFF404040;

  explicit ScheduledMessagesIcon(QWidget* parent = nullptr);

  void setState(bool isShown, int count, bool hasFailed);
  bool isShown() const { return _shown; }
  int count() const { return _count; }
  // The badge's fill for the current state.
  QColor badgeColor() const;

  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _shown = false;
  int _count = 0;
  bool _failed = false;
};

}  // namespace lumra::conversation
