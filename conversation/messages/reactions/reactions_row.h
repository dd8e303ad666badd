#pragma once

#include <QHBoxLayout>
#include <algorithm>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/message_row_services.h"
#include "conversation/messages/reactions/reaction_badge.h"

namespace lumra::conversation {

// The reactors of one reaction value, in the order of their records.
template <typename K>
struct ReactionGroup {
  K reaction;
  std::vector<qint64> participantIds;
};

// Groups reaction records by value, in the order the values are first met with a known
// reactor; a record without a reactor id counts for nothing.
template <typename R, typename K>
std::vector<ReactionGroup<K>> groupReactions(
    const std::vector<R>& reactionItems, const std::function<K(const R&)>& reactionOf,
    const std::function<std::optional<qint64>(const R&)>& participantIdOf) {
  std::vector<ReactionGroup<K>> groups;
  for (const auto& record : reactionItems) {
    const auto id = participantIdOf(record);
    if (!id) continue;
    auto key = reactionOf(record);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&key](const auto& group) { return group.reaction == key; });
    if (it == groups.end()) it = groups.insert(groups.end(), ReactionGroup<K>{std::move(key), {}});
    it->participantIds.push_back(*id);
  }
  return groups;
}

// The reactions under a message: one badge per value, 4 apart, in one row that never wraps.
// It stands inside a message row, whose theme the badges follow. `R` is the messenger's
// reaction record, `K` its reaction value (compared with ==). GUI thread only.
template <typename R, typename K>
class ReactionsRow final : public QWidget {
 public:
  static constexpr int kGap = 4;

  struct Config {
    std::vector<R> reactionItems;
    std::function<K(const R&)> reactionOf;
    // The reactor's row id in the people directory, 0 for the user, none when unknown.
    std::function<std::optional<qint64>(const R&)> participantIdOf;
    std::function<QWidget*(const K&, int size)> emojiBuilder;
    std::function<void(const K&)> onReactionPressed;
  };

  ReactionsRow(MessageRowServices& services, const MessageRowContext& context, Config config)
      : QWidget(context.parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    for (auto& group : groupReactions(config.reactionItems, config.reactionOf, config.participantIdOf)) {
      auto onPressed = [pressed = config.onReactionPressed, key = group.reaction] {
        if (pressed) pressed(key);
      };
      auto* badge = new ReactionBadge(services, context.theme,
                                      config.emojiBuilder(group.reaction, ReactionBadge::kEmojiSize),
                                      std::move(group.participantIds), std::move(onPressed), this);
      _badges.push_back(badge);
      row->addWidget(badge);
    }
    row->addStretch(1);
  }

  const std::vector<ReactionBadge*>& badges() const { return _badges; }

 private:
  std::vector<ReactionBadge*> _badges;
};

}  // namespace lumra::conversation
