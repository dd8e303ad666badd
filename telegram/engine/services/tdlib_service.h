#pragma once

#include <QCoroTask>
#include <QString>

#include "telegram/engine/providers/attachable_box.h"

namespace lumra::telegram {

// One of an account's services: acts on TDLib without publishing data. Keeps the toolbox it
// was attached with and drops it at detach. GUI thread only.
class TdlibService : public AttachableBox {
 public:
  explicit TdlibService(QString name) : _name(std::move(name)) {}
  virtual ~TdlibService() = default;
  TdlibService(const TdlibService&) = delete;
  TdlibService& operator=(const TdlibService&) = delete;

  virtual QCoro::Task<> attach(TdlibToolbox toolbox) {
    attachBox(std::move(toolbox));
    co_return;
  }
  virtual QCoro::Task<> detach() {
    detachBox();
    co_return;
  }
  virtual QCoro::Task<> onAuthorized() { co_return; }

  const QString& name() const { return _name; }

 private:
  QString _name;
};

}  // namespace lumra::telegram
