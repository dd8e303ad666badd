#pragma once

#include <functional>
#include <optional>

#include "core/errors.h"
#include "telegram/engine/providers/tdlib_data_provider.h"

namespace lumra::telegram {

// A provider with a current state and a stream of the states reported after a listener
// subscribed; the current state is never replayed, so a consumer reads it first.
template <typename S>
class TdlibStreamedDataProvider : public TdlibDataProvider {
 public:
  using TdlibDataProvider::TdlibDataProvider;

  QCoro::Task<> attach(TdlibToolbox toolbox) override {
    claimAttach();
    _box = std::move(toolbox);
    _subscription =
        followUpdates(*_box, [this](const TdObject& update) { updatesListener(update); });
    reportState(initialState());
    co_return;
  }

  QCoro::Task<> detach() override {
    _subscription.cancel();
    _states.dispose();
    co_return;
  }

  // The latest state; there is none before attach.
  const S& state() const {
    if (!_state) throw core::StateError(name().toStdString() + " has no state before attach");
    return *_state;
  }

  core::Subscription listen(std::function<void(const S&)> listener) {
    return _states.listen(std::move(listener));
  }
  bool hasNoListeners() const { return !_states.hasListeners(); }

 protected:
  virtual S initialState() const = 0;
  virtual void updatesListener(const TdObject& update) = 0;

  void reportState(S state) {
    _state = std::move(state);
    if (!hasNoListeners()) _states.add(*_state);
  }
  const std::optional<TdlibToolbox>& box() const { return _box; }

 private:
  core::EventStream<S> _states;
  std::optional<S> _state;
  std::optional<TdlibToolbox> _box;
  core::Subscription _subscription;
};

}  // namespace lumra::telegram
