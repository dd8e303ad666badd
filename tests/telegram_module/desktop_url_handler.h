#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace lumra::testing {

// Takes the desktop's web addresses while it lives: what QDesktopServices would hand the
// user's browser is kept here instead.
class DesktopUrlHandler final : public QObject {
  Q_OBJECT
 public:
  DesktopUrlHandler();
  ~DesktopUrlHandler() override;

  const QList<QUrl>& opened() const { return _opened; }

 public Q_SLOTS:
  void open(const QUrl& url) { _opened << url; }

 private:
  QList<QUrl> _opened;
};

}  // namespace lumra::testing
