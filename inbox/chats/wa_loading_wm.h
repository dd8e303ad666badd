#pragma once

#include "core/observable.h"

namespace lumra::inbox {

// The WhatsApp share of the first load, from 0 to 1, drawn as the bar across the top of the
// chats page. The WhatsApp module reports it once it is built; until then it stays at 0 and
// the bar draws nothing.
class WaLoadingWm {
 public:
  core::ValueNotifier<double>& progress() { return _progress; }

  void initWaLoadingWm() {}
  void disposeWaLoadingWm() {}

 private:
  core::ValueNotifier<double> _progress{0.0};
};

}  // namespace lumra::inbox
