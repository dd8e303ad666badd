#pragma once

#include <functional>

#include "core/observable.h"
#include "telegram/engine/providers/attachable_box.h"
#include "telegram/engine/providers/indexed_listeners.h"
#include "telegram/engine/providers/tdlib_data_provider.h"

namespace lumra::telegram {

// A provider with a typed broadcast stream of items. While nobody subscribes it ignores the
// account's updates without building anything, and an item reported then is dropped. Filtered
// views are filed by the chat and message they follow, so an item costs what its own views
// cost.
template <typename T>
class TdlibDataUpdatesProvider : public TdlibDataProvider, public AttachableBox {
 public:
  using Listener = std::function<void(const T&)>;

  explicit TdlibDataUpdatesProvider(QString name) : TdlibDataProvider(std::move(name)) {
    _dispatch = _updates.listen(
        [this](const Sent& sent) { _listeners.deliver(sent.item, keysOf(sent.item), sent.mark); });
  }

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
    _listeners.clear();
    co_return;
  }

  core::Subscription listen(Listener listener) {
    return _listeners.listen({}, {}, std::move(listener));
  }
  bool hasNoListeners() const { return _listeners.empty(); }

 protected:
  virtual void updatesListener(const TdObject& update) = 0;
  // The chat and messages an item concerns, for the listeners filed by them.
  virtual UpdateKeys keysOf(const T&) const { return {}; }

  void update(T item) {
    if (!hasNoListeners()) _updates.add({std::move(item), _listeners.mark()});
  }

  // A filtered view: the items of `key` that `accepts` lets through.
  core::Subscription listenWhere(ListenerKey key, std::function<bool(const T&)> accepts,
                                 Listener listener) {
    return _listeners.listen(key, std::move(accepts), std::move(listener));
  }

 private:
  // An item with the listeners present when it was sent.
  struct Sent {
    T item;
    std::uint64_t mark;
  };
  // Carries items to the next turn of the event loop, in order; its one listener hands each
  // to the listeners filed by its keys.
  core::EventStream<Sent> _updates;
  IndexedListeners<T> _listeners;
  core::Subscription _dispatch;
  core::Subscription _subscription;
};

}  // namespace lumra::telegram
