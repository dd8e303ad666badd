#pragma once

#include <optional>

#include "core/observable.h"
#include "telegram/engine/providers/tdlib_data_provider.h"

namespace lumra::telegram {

// A provider that is a change notifier: its listeners are called synchronously when it says so.
class TdlibDataEventsProvider : public TdlibDataProvider, public core::ChangeNotifier {
 public:
  using TdlibDataProvider::TdlibDataProvider;

  QCoro::Task<> attach(TdlibToolbox toolbox) override;
  // Stops the updates; the notifier's listeners stay registered.
  QCoro::Task<> detach() override;

 protected:
  virtual void updatesListener(const TdObject& update) = 0;
  const std::optional<TdlibToolbox>& box() const { return _box; }

 private:
  std::optional<TdlibToolbox> _box;
  core::Subscription _subscription;
};

}  // namespace lumra::telegram
