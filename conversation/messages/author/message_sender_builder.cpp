/*
 * Turns each form of message sender into calls of one builder callback and swaps the widget it
 * returns into the layout. The constructor picks the path: a plain name is drawn once, the
 * profile, a known person and a chat are followed through subscriptions, and a person without a
 * known id is left to a ParticipantBuilder. A chat's dialog has to be awaited before it can be
 * followed.
 */
#include "conversation/messages/author/message_sender_builder.h"

#include <QVBoxLayout>

#include "conversation/messages/author/participant_builder.h"
#include "core/fire_and_forget.h"

namespace lumra::conversation {

namespace {

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

MessageSenderBuilder::MessageSenderBuilder(MessageRowServices& services,
                                           const core::MessageSender& sender, Builder builder,
                                           QWidget* parent)
    : QWidget(parent), _services(services), _builder(std::move(builder)) {
  // The layout has to exist before the visit, since show() and followPerson() add their content to
  // it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  std::visit(Overloaded{
                 [this](const core::UndefinedMessageSender&) { show(std::nullopt, false); },
                 [this](const core::MessageNameSender& named) { show(named.name, false); },
                 [this](const core::MessageChatSender& chat) { followChat(chat.chatId); },
                 [this](const core::MessageMyProfileSender&) { followUser(); },
                 [this](const core::MessageParticipantSender& person) { followPerson(person); },
             },
             sender);
}

void MessageSenderBuilder::show(const std::optional<QString>& name, bool isLoading) {
  // The old widget goes first, so at most one is in the layout. The builder may return null, which
  // leaves it empty.
  delete _content;
  _content = _builder(this, name, isLoading);
  if (_content) layout()->addWidget(_content);
}

void MessageSenderBuilder::followUser() {
  auto& user = _services.user;
  const auto update = [this, &user] {
    const auto& profile = user.data();
    const bool named = profile && *profile && !(*profile)->displayName.isEmpty();
    show(named ? (*profile)->displayName : kMe, user.isLoading());
  };
  _subscription = user.addListener(update);
  update();
}

void MessageSenderBuilder::followPerson(const core::MessageParticipantSender& sender) {
  const auto id = _services.participants.getParticipantIdByMessengerParticipantId(
      sender.messengerParticipantId);
  // Without an id there is no directory entry to listen to yet, so ParticipantBuilder looks it up
  // and holds its own subscription. The adapter copies _builder and passes on just the person's
  // name.
  if (!id) {
    delete _content;
    _content = new ParticipantBuilder(
        _services, sender.messengerParticipantId, sender.dialogId,
        [builder = _builder](QWidget* parent, const std::optional<core::ParticipantEntity>& person) {
          return builder(parent, person ? std::optional(person->displayName) : std::nullopt, false);
        },
        this);
    layout()->addWidget(_content);
    return;
  }
  auto& entry = _services.participants.participants()[*id];
  const auto update = [this](const std::optional<core::ParticipantEntity>& person) {
    show(person ? std::optional(person->displayName) : std::nullopt, false);
  };
  _subscription = entry.listen(update);
  update(entry.value());
}

void MessageSenderBuilder::followChat(core::UnifiedObjectId chatId) {
  show(std::nullopt, true);
  core::fireAndForget(_loadDialog(this, &_services, std::move(chatId)),
                      "MessageSenderBuilder._loadDialog");
}

// Static, with a QPointer and the id by value, because the widget may be deleted while this is
// suspended.
QCoro::Task<> MessageSenderBuilder::_loadDialog(QPointer<MessageSenderBuilder> self,
                                                MessageRowServices* services,
                                                core::UnifiedObjectId chatId) {
  auto dialog = co_await services->aggregator.getDialogById(std::move(chatId));
  // A chat that is not found keeps its loading placeholder.
  if (!self || !dialog) co_return;
  // Listening starts before the additional data is requested, so the title is drawn without
  // waiting for it and changes announced during that load are picked up.
  self->followDialog(dialog);
  if (services->dialogRecords)
    co_await dialog->loadAdditionalData(QPointer<QObject>(self.data()), *services->dialogRecords);
}

void MessageSenderBuilder::followDialog(std::shared_ptr<core::UnifiedDialogEntity> dialog) {
  _dialog = std::move(dialog);
  _subscription = _dialog->addListener([this] { showDialogTitle(); });
  showDialogTitle();
}

// The dialog may have replaced its primary info when it notifies.
void MessageSenderBuilder::showDialogTitle() {
  const auto& info = _dialog->primaryInfo();
  // Subscribing anew on each call moves the listener to the info now in place. Without info, an
  // empty Subscription replaces the old one.
  _primaryInfoSubscription =
      info ? info->addListener([this] { showDialogTitle(); }) : core::Subscription();
  show(info ? info->title() : std::nullopt, false);
}

}  // namespace lumra::conversation
