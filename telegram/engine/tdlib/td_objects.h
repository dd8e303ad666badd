#pragma once

#include <nlohmann/json.hpp>

namespace lumra::telegram {

// TDLib's last word on a client: it is closed and its id is spent.
bool reportsClientClosed(const nlohmann::json& object);

}  // namespace lumra::telegram
