/*
 * Keeps a mutex-guarded table from kind name to a decoder and a factory, and uses it to rebuild
 * typed ids from text. Kinds must be registered before fromValue meets them.
 */
#include "core/ids/unified_object_id_mapper.h"

#include <mutex>
#include <unordered_map>

#include "core/ids/query_component.h"

namespace lumra::core {
namespace {

struct Kind {
  UnifiedObjectIdMapper::Factory factory;
  UnifiedObjectIdMapper::Decoder decoder;
};

struct KindRegistry {
  std::mutex mutex;
  std::unordered_map<QString, Kind> kinds;
};

KindRegistry& kindRegistry() {
  static KindRegistry instance;
  return instance;
}

}  // namespace

void UnifiedObjectIdMapper::store(const QString& identifier, Factory factory, Decoder decoder) {
  auto& reg = kindRegistry();
  std::lock_guard lock(reg.mutex);
  reg.kinds.insert_or_assign(identifier, Kind{std::move(factory), std::move(decoder)});
}

UnifiedObjectId UnifiedObjectIdMapper::fromValue(const QString& value) {
  // Only the first "-" splits, so "a-b-c" gives kind "a" and native text "b-c".
  const auto separator = value.indexOf(u'-');
  if (separator < 0) throw FormatError("Invalid value format");
  const QString kind = value.left(separator);

  // Copied out so that decoder and factory run unlocked; either may call the mapper again without
  // deadlocking on the non-recursive mutex.
  Kind found;
  {
    auto& reg = kindRegistry();
    std::lock_guard lock(reg.mutex);
    const auto it = reg.kinds.find(kind);
    if (it == reg.kinds.end())
      throw UnimplementedError("Decoder for " + kind.toStdString() + " is not registered");
    found = it->second;
  }
  return found.factory(found.decoder(decodeQueryComponent(value.mid(separator + 1))));
}

}  // namespace lumra::core
