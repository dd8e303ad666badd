#include "core/ports/named_port_registry.h"

namespace lumra::core {

NamedPortRegistry& NamedPortRegistry::global() {
  // Never destroyed: detached pipeline threads may still look it up while the process exits.
  static auto* registry = new NamedPortRegistry;
  return *registry;
}

}  // namespace lumra::core
