#pragma once

#include "core/observable.h"

namespace lumra::inbox {

// The WhatsApp share of the first load, from 0 to 1, drawn as the bar across the top of the
// chats page. The app gives the WhatsApp module's own through the page's services; without one
// (an inbox over fake modules) the value stays 0 and the bar draws nothing.
class WaLoadingWm {
 public:
  virtual ~WaLoadingWm() = default;

  virtual core::ValueNotifier<double>& progress() = 0;
  // Last in the page's init and dispose.
  virtual void initWaLoadingWm() = 0;
  virtual void disposeWaLoadingWm() = 0;
};

// No WhatsApp module to follow.
class IdleWaLoadingWm final : public WaLoadingWm {
 public:
  core::ValueNotifier<double>& progress() override { return _progress; }
  void initWaLoadingWm() override {}
  void disposeWaLoadingWm() override { _progress.dispose(); }

 private:
  core::ValueNotifier<double> _progress{0.0};
};

}  // namespace lumra::inbox
