#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

// Texts of a draft's TDLib inputMessageContent.
struct InputMessageContentPreview {
  // Nothing for a kind it does not know. Needs the engine's texts loaded.
  static std::optional<QString> getPlainText(const nlohmann::json& content);
};

}  // namespace lumra::telegram
