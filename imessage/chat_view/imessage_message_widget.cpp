/*
 * Shows one message by describing its text, attachments, quoted message and tapbacks to a
 * UnifiedMessageWidget. Tapbacks pass through shownReactions into _shown, which the menu, the row
 * and the change check share. A press in the menu or the row ends in onReactionPressed, which asks
 * the dialogs access to toggle it; a changed list then comes back through updateReactions, which
 * stores it and tells the owner. A failed toggle shows a toast whose button repeats the same
 * press.
 */
#include "imessage/chat_view/imessage_message_widget.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "conversation/messages/menu/reaction_menu_dependency.h"
#include "conversation/messages/reactions/reactions_row.h"
#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/toast.h"
#include "imessage/chat_view/imessage_dialogs_access.h"
#include "imessage/chat_view/imessage_message_attachments_list.h"
#include "imessage/chat_view/imessage_replied_message.h"
#include "imessage/chat_view/reaction_icon.h"

namespace lumra::imessage {

namespace {

using Reactions = conversation::ReactionsRow<MessageReactionModel, MessageReactionType>;

// The result points into the given vector, so it is valid only until that vector changes; null
// means the user has no tapback in it.
const MessageReactionModel* usersFirst(const std::vector<MessageReactionModel>& shown) {
  const auto it = std::find_if(shown.begin(), shown.end(),
                               [](const auto& reaction) { return reaction.isFromUser(); });
  return it == shown.end() ? nullptr : &*it;
}

// Leaves the action out of the comparison, so a temporary removal matches the stored tapback that
// it takes away.
bool sameKind(const MessageReactionType& a, const MessageReactionType& b) {
  return a.kind == b.kind;
}

}  // namespace

// Merges stored and temporary tapbacks into what is displayed. A temporary one replaces the user's
// stored one of the same kind, and removals are then dropped. With a stored like from the user and
// a temporary removal of it, the removal displaces the like and is then erased itself, so nothing
// is left.
std::vector<MessageReactionModel> shownReactions(const std::vector<MessageReactionModel>& all) {
  std::vector<MessageReactionModel> temporary;
  std::copy_if(all.begin(), all.end(), std::back_inserter(temporary),
               [](const auto& reaction) { return reaction.isTemporary; });
  std::vector<MessageReactionModel> shown;
  for (const auto& reaction : all) {
    if (reaction.isTemporary) continue;
    // Only the user's own tapbacks can be displaced; the same kind from another participant stays.
    const bool standsIn = reaction.isFromUser() &&
                          std::any_of(temporary.begin(), temporary.end(), [&](const auto& t) {
                            return sameKind(t.reactionType, reaction.reactionType);
                          });
    if (!standsIn) shown.push_back(reaction);
  }
  shown.insert(shown.end(), temporary.begin(), temporary.end());
  // Removals must stay until the loop is done: filtered out of the temporary list beforehand, they
  // would no longer hide the stored tapback they cancel.
  std::erase_if(shown, [](const auto& reaction) {
    return reaction.reactionType.action == ReactionAction::remove;
  });
  return shown;
}

// Choosing the kind the user already has removes it, and choosing another kind adds that one. With
// a like shown, picking like gives a remove and picking a different kind gives an add.
MessageReactionType menuChoice(const std::vector<MessageReactionModel>& shown,
                               const MessageReactionType& option) {
  const auto* mine = usersFirst(shown);
  const bool remove = mine && sameKind(mine->reactionType, option);
  return option.withAction(remove ? ReactionAction::remove : ReactionAction::add);
}

IMessageMessageWidget::IMessageMessageWidget(conversation::MessageRowServices& services,
                                             conversation::MessagePopoverController& popovers,
                                             IMessageDialogsAccess& dialogs, Config config,
                                             QWidget* parent)
    : QWidget(parent),
      _services(services),
      _popovers(popovers),
      _dialogs(dialogs),
      _config(std::move(config)) {
  // Has to be filled before unifiedMessage is called below, which looks at it to decide whether
  // there is a tapback row.
  _shown = shownReactions(_config.reactions.value().value_or(std::vector<MessageReactionModel>{}));
  _reactionsSubscription = _config.reactions.listen(
      [this](const std::optional<std::vector<MessageReactionModel>>& all) { updateReactions(all); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _unified = new conversation::UnifiedMessageWidget(_services, _popovers, unifiedMessage(), this);
  layout->addWidget(_unified);
}

conversation::UnifiedMessage IMessageMessageWidget::unifiedMessage() {
  const MessageModel& message = *_config.item.message;
  const IMessageObjectId& dialogId = _config.item.dialogId;
  _sender = messageSender(message, dialogId, isOwnMessage(message));
  conversation::UnifiedMessage unified{
      .messageId = IMessageObjectId(message.guid),
      .sender = _sender,
      .showProfileInfo = _config.item.showProfileInfo,
      .date = _config.item.date(),
      .messageText = message.universalText(),
      .messageInGroup = _config.isGroup,
      .onReply = _config.onReply,
      .reactions = reactionOptions(),
      .reactionsBuilder = {},
      .attachmentsBuilder = {},
      .replyBuilder = {},
      .statusBuilder = {},
  };
  if (auto replyTo = message.threadOriginatorMessage.value) {
    // The lambda keeps its own copies, of dialogId too although it is a reference here, so the
    // builder does not depend on this call's locals.
    unified.replyBuilder = [this, replyTo, dialogId](const conversation::MessageRowContext& c) {
      return new IMessageRepliedMessage(_services, *replyTo, dialogId, &c.theme, c.parent);
    };
  }
  if (message.attachments && !message.attachments->empty()) {
    unified.attachmentsBuilder = [this, attachments = *message.attachments](
                                     const conversation::MessageRowContext& c) {
      return new IMessageMessageAttachmentsList(_services.urlOpener, attachments, c.parent);
    };
  }
  // With nothing to show the builder stays empty, and no row is described at all.
  if (!_shown.empty()) {
    unified.reactionsBuilder = [this](const conversation::MessageRowContext& c) {
      return reactionsRow(c);
    };
  }
  return unified;
}

conversation::ReactionOptionsLoader IMessageMessageWidget::reactionOptions() {
  // The menu's callbacks may run after this widget is gone. The QPointer is null by then, so no
  // option counts as selected and a press does nothing.
  const QPointer self(this);
  conversation::ReactionMenuDependency<MessageReactionType> menu{
      .isSelected =
          [self](const MessageReactionType& option) {
            const auto* mine = self ? usersFirst(self->_shown) : nullptr;
            return mine && sameKind(mine->reactionType, option);
          },
      .onSelected =
          [self](const MessageReactionType& option) {
            if (!self) return;
            // The choice between add and remove is made from _shown at the moment of the press,
            // not from its contents when the menu was set up.
            core::fireAndForget(self->onReactionPressed(menuChoice(self->_shown, option)),
                                "imessage tapback");
          },
      .options = []() -> QCoro::Task<std::vector<MessageReactionType>> {
        co_return MessageReactionType::supportedMessageReactionTypes();
      },
      .iconBuilder = [](QWidget* parent, const MessageReactionType& option,
                        int size) -> QWidget* { return new ReactionIcon(option, size, parent); },
  };
  return menu.loader();
}

QWidget* IMessageMessageWidget::reactionsRow(const conversation::MessageRowContext& context) {
  return new Reactions(
      _services, context,
      Reactions::Config{
          .reactionItems = _shown,
          .reactionOf = [](const MessageReactionModel& r) { return r.reactionType; },
          .participantIdOf = [this](const MessageReactionModel& r) {
            return getParticipantByReaction(r);
          },
          .emojiBuilder = [](const MessageReactionType& type,
                             int size) -> QWidget* { return new ReactionIcon(type, size); },
          .onReactionPressed =
              [this](const MessageReactionType& type) {
                // A press in the row asks for a removal whatever action the type carries; adding
                // goes through the menu.
                core::fireAndForget(onReactionPressed(type.withAction(ReactionAction::remove)),
                                    "imessage tapback");
              },
      });
}

void IMessageMessageWidget::updateReactions(
    const std::optional<std::vector<MessageReactionModel>>& all) {
  auto shown = shownReactions(all.value_or(std::vector<MessageReactionModel>{}));
  // Compares the filtered lists, so a change that shownReactions hides, such as a stored removal
  // with no other effect, does not reach the owner. A missing list is treated as an empty one.
  if (shown == _shown) return;
  _shown = std::move(shown);
  if (_config.onReactionsChanged) _config.onReactionsChanged();
}

std::optional<qint64> IMessageMessageWidget::getParticipantByReaction(
    const MessageReactionModel& reaction) const {
  // The user is reported as participant 0 without a lookup; others are looked up by their handle,
  // which may yield no id.
  if (reaction.isFromUser()) return 0;
  return _services.participants.getParticipantIdByMessengerParticipantId(
      IMessageObjectId(reaction.reactedHandleId));
}

QCoro::Task<> IMessageMessageWidget::onReactionPressed(MessageReactionType type) {
  // The widget may be deleted during the wait, so the call works on local copies and self is
  // checked before the toast is shown. The type is passed as an lvalue, which leaves it intact for
  // the failure path.
  QPointer self(this);
  auto& dialogs = _dialogs;
  const IMessageObjectId dialogId = _config.item.dialogId;
  const IMessageObjectId messageId(_config.item.message->guid);
  try {
    co_await dialogs.toggleReaction(dialogId, messageId, type);
  } catch (const std::exception&) {
    if (self) self->showFailure(std::move(type));
  }
}

void IMessageMessageWidget::showFailure(MessageReactionType type) {
  auto* card = new QWidget;
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(core::ui::toastMessage(kReactionFailed, {}), 1);
  auto* retry = new core::ui::Button(kRetry, core::ui::ButtonVariant::secondary, card);
  retry->setButtonSize(core::ui::ButtonSize::compact);
  row->addWidget(retry);
  auto* toast = core::ui::Toast::show(
      this, card, {.duration = core::ui::kFailureToastDuration});
  // Using this widget as the context object ends the connection when it is destroyed, so a late
  // click cannot reach it. The captured type still holds its action, so a retry repeats the same
  // add or remove instead of choosing again from _shown.
  QObject::connect(retry, &QAbstractButton::clicked, this, [this, toast, type] {
    toast->dismiss();
    core::fireAndForget(onReactionPressed(type), "imessage tapback");
  });
}

}  // namespace lumra::imessage
