#pragma once

#include <QList>
#include <QObject>

namespace lumra::platform {

enum class ConnectionKind { none, wifi, mobile, other };

// The kinds of network connection the machine has now. `changed` is emitted on the GUI thread
// whenever they change; `none` stands alone.
class Connectivity : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~Connectivity() override;

  virtual QList<ConnectionKind> current() const = 0;

 signals:
  void changed(const QList<lumra::platform::ConnectionKind>& kinds);
};

}  // namespace lumra::platform
