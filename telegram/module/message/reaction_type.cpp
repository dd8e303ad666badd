/*
 * Compares reactions by what they stand for, falling back to identity of the shared record.
 */
#include "telegram/module/message/reaction_type.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

bool ReactionType::operator==(const ReactionType& other) const {
  return reactionTypesEqual(*this, other);
}

bool reactionTypesEqual(const ReactionType& a, const ReactionType& b) {
  const auto kind = td::typeOf(a.record());
  if (kind == td::typeOf(b.record())) {
    if (kind == "reactionTypeEmoji")
      return a.record().value("emoji", "") == b.record().value("emoji", "");
    if (kind == "reactionTypeCustomEmoji")
      return td::int64Field(a.record(), "custom_emoji_id") ==
             td::int64Field(b.record(), "custom_emoji_id");
  }
  // Also reached when the types differ. Two separately parsed records of another kind are unequal
  // even with the same contents.
  return a.isSameRecord(b);
}

}  // namespace lumra::telegram
