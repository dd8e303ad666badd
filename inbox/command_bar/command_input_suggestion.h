#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace lumra::inbox {

// One choice offered for a command's parameter. A chosen suggestion is given to the first
// parameter that takes exactly its kind.
class CommandInputSuggestion {
 public:
  virtual ~CommandInputSuggestion() = default;

  virtual QString title() const = 0;
  virtual std::optional<QString> subtitle() const { return std::nullopt; }
  // The kind's name, as failures name it ("DateSuggestion").
  virtual QString kindName() const = 0;
};

using SuggestionPtr = std::shared_ptr<const CommandInputSuggestion>;
using SuggestionList = std::vector<SuggestionPtr>;

}  // namespace lumra::inbox
