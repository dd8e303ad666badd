#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QStackedLayout;

namespace lumra::core::ui {

// Holds two children and shows one of them, cross-fading when the shown one changes.
class CrossFade : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 300;

  explicit CrossFade(QWidget* parent = nullptr);

  // Replaces both children (this widget owns them); fades only when `showSecond` changed.
  void setChildren(QWidget* first, QWidget* second, bool showSecond);
  // Fades to the first or the second child, keeping both.
  void setShowsSecond(bool showSecond);
  void setDuration(int ms) { _fade.setDuration(ms); }
  bool showsSecond() const { return _showSecond; }
  QWidget* first() const { return _first; }
  QWidget* second() const { return _second; }

 private:
  void applyOpacity(qreal secondOpacity);

  QStackedLayout* _stack;
  QPointer<QWidget> _first, _second;
  bool _showSecond = false;
  QVariantAnimation _fade;
};

}  // namespace lumra::core::ui
