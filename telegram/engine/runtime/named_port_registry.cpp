#include "telegram/engine/runtime/named_port_registry.h"

namespace lumra::telegram {

NamedPortRegistry& NamedPortRegistry::global() {
  // Never destroyed: detached pipeline threads may still look it up while the process exits.
  static auto* registry = new NamedPortRegistry;
  return *registry;
}

}  // namespace lumra::telegram
