#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace lumra::telegram {

// A TDLib object as the engine hands it on: decoded once, then shared by every thread, listener
// and record that receives it, and never changed.
using TdObject = std::shared_ptr<const nlohmann::json>;
// Several, in the order TDLib emitted them.
using TdObjects = std::vector<TdObject>;

inline TdObject makeTdObject(nlohmann::json object) {
  return std::make_shared<const nlohmann::json>(std::move(object));
}

// A part of `owner` (one of its fields) as an object of its own, without a copy: the part keeps
// the whole alive.
inline TdObject partOf(const TdObject& owner, const nlohmann::json& part) {
  return TdObject(owner, &part);
}

// TDLib's last word on a client: it is closed and its id is spent.
bool reportsClientClosed(const nlohmann::json& object);

}  // namespace lumra::telegram
