#pragma once

#include <QAbstractButton>

namespace lumra::inbox {

// An entry of the settings page list: the page's title as a link, drawn normally while its
// page is shown and muted otherwise.
class SettingsPageTile final : public QAbstractButton {
 public:
  SettingsPageTile(const QString& title, bool selected, QWidget* parent = nullptr);

  bool selected() const { return _selected; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool _selected;
  bool _hovered = false;
};

}  // namespace lumra::inbox
