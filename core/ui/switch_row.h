#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

namespace lumra::core::ui {

// An on/off toggle whose thumb slides between the two ends.
class Switch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Switch(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;

 private:
  QVariantAnimation _thumb;
};

// A settings row: title and optional description on the left, a switch on the right; a click
// anywhere on the row toggles it.
class SwitchRow : public QWidget {
  Q_OBJECT
 public:
  SwitchRow(const QString& title, const QString& description = {}, bool checked = false,
            QWidget* parent = nullptr);
  Switch* toggle() const { return _switch; }
  bool isChecked() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Switch* _switch;
};

}  // namespace lumra::core::ui
