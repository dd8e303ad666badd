#pragma once

#include <memory>
#include <nlohmann/json.hpp>

namespace lumra::telegram {

// A TDLib ReactionType record. Copies share the record, so a copy is the same record; `==`
// is `reactionTypesEqual`.
class ReactionType {
 public:
  explicit ReactionType(nlohmann::json record)
      : _record(std::make_shared<const nlohmann::json>(std::move(record))) {}

  const nlohmann::json& record() const { return *_record; }
  bool isSameRecord(const ReactionType& other) const { return _record == other._record; }
  bool operator==(const ReactionType& other) const;

 private:
  std::shared_ptr<const nlohmann::json> _record;
};

// Emoji reactions are equal by their emoji, custom emoji by their id; any other pair only
// when it is the very same record.
bool reactionTypesEqual(const ReactionType& a, const ReactionType& b);

}  // namespace lumra::telegram
