#pragma once

#include <QWidget>

namespace lumra::inbox {

// One chosen value above the palette's input: its title on a small rounded badge.
class SelectedParamBadge final : public QWidget {
  Q_OBJECT

 public:
  explicit SelectedParamBadge(QString title, QWidget* parent = nullptr);
  const QString& title() const { return _title; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _title;
};

}  // namespace lumra::inbox
