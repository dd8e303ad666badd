#pragma once

#include <QAbstractButton>
#include <functional>

namespace lumra::inbox {

class PermissionIcon;

// One permission of the iMessage step: a button with the state icon, the title and the
// description; disabled while granted, so a granted permission is not asked for again.
class PermissionCard final : public QAbstractButton {
 public:
  PermissionCard(const QString& title, const QString& description, std::function<void()> action,
                 QWidget* parent = nullptr);

  void setGranted(bool granted);
  bool granted() const { return _granted; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _description;
  bool _granted = false;
};

// An accordion header of the first-run screen: the messenger's title, after a green check
// once it is ready.
class MessengerReadyStatus final : public QAbstractButton {
 public:
  explicit MessengerReadyStatus(const QString& title, QWidget* parent = nullptr);

  void setReady(bool ready);
  bool ready() const { return _ready; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _ready = false;
};

}  // namespace lumra::inbox
