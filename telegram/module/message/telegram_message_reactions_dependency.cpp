/*
 * Keeps the reaction list of one message in step with TDLib and turns presses into requests. The
 * constructor fills the list from the message's interaction info and then subscribes; later
 * updates replace the list, narrow it or cause a refetch, and listeners are told afterwards. Menu
 * callbacks and coroutines can run after the object is destroyed, so they hold a weak copy of
 * `_alive` and check it before they touch a member.
 */
#include "telegram/module/message/telegram_message_reactions_dependency.h"

#include <QLabel>

#include "core/assets/material_icons.h"
#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "core/ui/theme.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/custom_emoji_view.h"
#include "telegram/module/message/content/message_content_services.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

constexpr std::string_view kOwner = "TelegramMessageReactionsDependency";

}  // namespace

TelegramMessageReactionsDependency::TelegramMessageReactionsDependency(
    AccountSources sources, std::int64_t chatId, std::function<void()> markRead,
    const json& message, std::function<void()> reactionSent)
    : _sources(std::move(sources)),
      _chatId(chatId),
      _messageChatId(td::chatIdOf(message)),
      _messageId(td::idOf(message)),
      _markRead(std::move(markRead)),
      _reactionSent(std::move(reactionSent)) {
  const json& reactions =
      td::objectField(td::objectField(message, "interaction_info"), "reactions");
  // `value()` throws on JSON that is not an object, so a message without reactions has to be kept
  // away from it; the list then starts empty.
  if (reactions.is_object()) fill(reactions.value("reactions", json::array()));
  _updates = _sources.providers().messages.filter(
      {"updateMessageReactions", "updateMessageInteractionInfo", "updateMessageReaction"},
      [this](const MessageUpdate& item) { onUpdate(*item.update); }, _messageChatId, _messageId);
  notifyListeners();
}

TelegramMessageReactionsDependency::~TelegramMessageReactionsDependency() = default;

// Rebuilds the list from nothing, so input that is not an array empties it. A repeated type
// overwrites the earlier entry in its place: A, B, then a second A leaves the second A followed by
// B.
void TelegramMessageReactionsDependency::fill(const json& reactions) {
  _reactionsMap.clear();
  if (!reactions.is_array()) return;
  for (const json& reaction : reactions) {
    ReactionType type(reaction.value("type", json::object()));
    const auto known = std::find_if(_reactionsMap.begin(), _reactionsMap.end(),
                                    [&](const auto& entry) { return entry.type == type; });
    TelegramReaction entry{type, reaction.value("recent_sender_ids", std::vector<json>{}),
                           reaction.value("is_chosen", false)};
    if (known == _reactionsMap.end()) {
      _reactionsMap.push_back(std::move(entry));
    } else {
      *known = std::move(entry);
    }
  }
}

void TelegramMessageReactionsDependency::onUpdate(const json& update) {
  const auto kind = td::typeOf(update);
  if (kind == "updateMessageInteractionInfo") {
    // Nothing is read from this update; the message is fetched again, and `refetch` notifies the
    // listeners itself once it has the answer, hence the early return.
    core::fireAndForget(refetch(), "telegram reactions");
    return;
  }
  if (kind == "updateMessageReactions") {
    fill(update.value("reactions", json::array()));
  } else if (kind == "updateMessageReaction") {
    std::vector<ReactionType> kept;
    for (const json& type : update.value("new_reaction_types", json::array()))
      kept.emplace_back(type);
    // Only narrows the list: with A and B held and B and C as the new types, A goes, B keeps its
    // senders and C is not added.
    std::erase_if(_reactionsMap, [&](const TelegramReaction& entry) {
      return std::find(kept.begin(), kept.end(), entry.type) == kept.end();
    });
  } else {
    return;
  }
  notifyListeners();
}

// A failed fetch ends quietly and leaves the list as it was, without a notification; that path
// touches no member, so it needs no check of the token.
QCoro::Task<> TelegramMessageReactionsDependency::refetch() {
  const std::weak_ptr<const bool> alive = _alive;
  json message;
  try {
    message = co_await _sources.providers().messages.getMessage(_chatId, messageId());
  } catch (const std::exception&) {
    co_return;
  }
  // The order matters: `isDisposed()` reads this object, so the token must first show that it
  // still exists. Both checks are needed because `dispose` leaves the token alive until
  // destruction.
  if (alive.expired() || isDisposed()) co_return;
  const json& reactions =
      td::objectField(td::objectField(message, "interaction_info"), "reactions");
  // A fetched message without reactions clears the list, where a failed fetch keeps it.
  fill(reactions.is_object() ? reactions.value("reactions", json::array()) : json::array());
  notifyListeners();
}

// The callbacks may be called after this object is gone. They then answer not selected, do nothing
// or return a null icon; the options callback leaves that case to `requireAlive`.
conversation::ReactionMenuDependency<ReactionType>
TelegramMessageReactionsDependency::reactionMenuDependency() {
  const std::weak_ptr<const bool> alive = _alive;
  return {
      .isSelected =
          [this, alive](const ReactionType& reaction) {
            return !alive.expired() && _isSelected(reaction);
          },
      .onSelected =
          [this, alive](const ReactionType& reaction) {
            if (!alive.expired())
              core::fireAndForget(onReactionPressed(reaction), "telegram reaction");
          },
      .options = [this, alive]() -> QCoro::Task<std::vector<ReactionType>> {
        core::requireAlive(alive, kOwner);
        return _getAvailableReactions();
      },
      .iconBuilder =
          [this, alive](QWidget* parent, const ReactionType& reaction, int size) {
            return alive.expired() ? nullptr : reactionIconBuilder(parent, reaction, size);
          },
  };
}

bool TelegramMessageReactionsDependency::_isSelected(const ReactionType& reaction) const {
  const auto found = std::find_if(_reactionsMap.begin(), _reactionsMap.end(),
                                  [&](const auto& entry) { return entry.type == reaction; });
  return found != _reactionsMap.end() && found->chosen;
}

// Whether to remove or add is decided from the list before the request starts. The token and both
// ids are copied first, and after each wait the token is checked before members are used again.
// `_reactionSent` runs after either branch, but not when the request throws.
QCoro::Task<> TelegramMessageReactionsDependency::onReactionPressed(ReactionType reaction) {
  const std::weak_ptr<const bool> alive = _alive;
  auto& messages = _sources.providers().messages;
  const auto chatId = _messageChatId;
  const auto id = _messageId;
  if (_isSelected(reaction)) {
    co_await messages.removeReaction(chatId, id, reaction.record());
    core::requireAlive(alive, kOwner);
    // Searched for only after the wait, because updates may have changed the vector meanwhile and
    // an earlier iterator would be invalid. The entry may also be gone already.
    const auto found = std::find_if(_reactionsMap.begin(), _reactionsMap.end(),
                                    [&](const auto& entry) { return entry.type == reaction; });
    if (found != _reactionsMap.end()) _reactionsMap.erase(found);
    notifyListeners();
  } else {
    // The list is not changed here; a new entry comes in only through `fill`, from an update or a
    // refetch.
    co_await messages.sendReaction(chatId, id, reaction.record());
    core::requireAlive(alive, kOwner);
    if (_markRead) _markRead();
  }
  if (_reactionSent) _reactionSent();
}

// The first list to name a type sets its place: top A, B, recent B, C and popular A, D give A, B,
// C, D. Only locals are used after the wait, so the token is not needed.
QCoro::Task<std::vector<ReactionType>>
TelegramMessageReactionsDependency::_getAvailableReactions() {
  const json available =
      co_await _sources.providers().messages.getAvailableReactions(_messageChatId, _messageId);
  std::vector<ReactionType> options;
  for (const char* list : {"top_reactions", "recent_reactions", "popular_reactions"}) {
    for (const json& reaction : available.value(list, json::array())) {
      ReactionType type(reaction.value("type", json::object()));
      if (std::find(options.begin(), options.end(), type) == options.end())
        options.push_back(std::move(type));
    }
  }
  co_return options;
}

QWidget* TelegramMessageReactionsDependency::reactionIconBuilder(QWidget* parent,
                                                                 const ReactionType& reaction,
                                                                 int size) const {
  const json& record = reaction.record();
  const auto kind = td::typeOf(record);
  if (kind == "reactionTypePaid") {
    auto* star = new QLabel(parent);
    star->setPixmap(core::materialIcon(QStringLiteral("star"), QSize(size, size),
                                       core::ui::appTheme().colors.foreground));
    star->setFixedSize(size, size);
    return star;
  }
  if (kind == "reactionTypeCustomEmoji")
    return new CustomEmojiView(td::int64Field(record, "custom_emoji_id"), size,
                               currentAccountEmoji(_sources), parent);
  // `size` is not used for a plain emoji, which takes the theme's extra small font instead. Plain
  // text format keeps the label from reading the string as markup.
  if (kind == "reactionTypeEmoji") {
    auto* emoji = new QLabel(parent);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setText(QString::fromStdString(record.value("emoji", "")));
    emoji->setFont(core::ui::appTheme().typography.font(core::ui::TextSize::xs));
    return emoji;
  }
  return nullptr;
}

// Cancels the subscription before the base class is disposed, so updates stop coming first.
void TelegramMessageReactionsDependency::dispose() {
  _updates.cancel();
  core::ChangeNotifier::dispose();
}

}  // namespace lumra::telegram
