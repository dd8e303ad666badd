#pragma once

#include <functional>

#include "core/observable.h"
#include "telegram/engine/providers/attachable_box.h"
#include "telegram/engine/providers/tdlib_data_provider.h"

namespace lumra::telegram {

// A provider with a typed broadcast stream of items. While nobody subscribes it ignores the
// account's updates without building anything, and an item reported then is dropped.
template <typename T>
class TdlibDataUpdatesProvider : public TdlibDataProvider, public AttachableBox {
 public:
  using TdlibDataProvider::TdlibDataProvider;
  using Listener = std::function<void(const T&)>;

  QCoro::Task<> attach(TdlibToolbox toolbox) override {
    claimAttach();
    attachBox(toolbox);
    _subscription = followUpdates(toolbox, [this](const TdObject& update) {
      if (!hasNoListeners()) updatesListener(update);
    });
    co_return;
  }

  QCoro::Task<> detach() override {
    detachBox();
    _subscription.cancel();
    _updates.dispose();
    co_return;
  }

  core::Subscription listen(Listener listener) { return _updates.listen(std::move(listener)); }
  bool hasNoListeners() const { return !_updates.hasListeners(); }

 protected:
  virtual void updatesListener(const TdObject& update) = 0;

  void update(T item) {
    if (!hasNoListeners()) _updates.add(std::move(item));
  }

  // A filtered view: a subscription to the whole stream that passes on what `accepts`.
  core::Subscription listenWhere(std::function<bool(const T&)> accepts, Listener listener) {
    return _updates.listen(
        [accepts = std::move(accepts), listener = std::move(listener)](const T& item) {
          if (accepts(item)) listener(item);
        });
  }

 private:
  core::EventStream<T> _updates;
  core::Subscription _subscription;
};

}  // namespace lumra::telegram
