/*
 * Runs WhatsApp as a chat module: finds or downloads a browser, starts a client with it, turns the
 * client's events into the module's status and creates chats. Each init builds a new client with
 * its repositories and takes the previous ones down through endClient, so code that has awaited
 * must test _alive, and _client or _dialogs before using them. logout and init are tied by
 * _signingOut, which a new start awaits before it drops the old client. Chat creations that failed
 * are kept in _unfinished for the next try.
 */
#include "whatsapp/module/whatsapp_chat_module.h"

#include <QCoroAsyncGenerator>

#include "core/errors.h"
#include "core/ids/unified_object_id_mapper.h"
#include "whatsapp/client/page_request_errors.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

namespace {

constexpr auto kGroupNameRequired = "Group name is required";
constexpr auto kInsertCreatedDialogFailed = "Failed to insert created dialog";
constexpr auto kNoBrowser = "The browser download ended without a browser";

}  // namespace

WhatsappChatModule::WhatsappChatModule(WhatsappModuleSettings settings, OnError onError,
                                       core::SendLaterRepository& sendLater,
                                       WhatsappRepositoryFactories factories,
                                       std::unique_ptr<ChromiumUtils> chromium,
                                       const core::Clock& clock)
    : _settings(std::move(settings)),
      _onError(std::move(onError)),
      _sendLater(sendLater),
      _factories(std::move(factories)),
      _chromium(std::move(chromium)),
      _clock(clock) {}

// Takes the client and repositories down in the order endClient keeps, instead of leaving it to
// the order of the members.
WhatsappChatModule::~WhatsappChatModule() {
  endClient();
}

void WhatsappChatModule::registerMappers() {
  core::UnifiedObjectIdMapper::registerKind<WhatsappWid>();
  core::UnifiedObjectIdMapper::registerKind<WhatsappMessageId>();
}

// A browser already there is answered at once; otherwise each status of the download is passed on
// to _downloadStatus. The result is none after an error status, after a download that ends without
// a path, or when the module is gone; the first two are reported through noBrowser.
QCoro::Task<std::optional<QString>> WhatsappChatModule::browserPath() {
  if (auto path = _chromium->getDownloadedChromeAppPath()) co_return path;
  const std::weak_ptr<const bool> alive = _alive;
  std::optional<QString> path;
  auto download = _chromium->downloadChromium();
  QCORO_FOREACH(const ChromeDownloadStatus& status, download) {
    if (alive.expired()) co_return std::nullopt;
    _downloadStatus.add(status);
    if (const auto* done = std::get_if<ChromeDownloadStatusDone>(&status)) path = done->path;
    if (const auto* error = std::get_if<ChromeDownloadStatusError>(&status)) {
      noBrowser(error->message);
      co_return std::nullopt;
    }
  }
  if (!path) noBrowser(QString::fromLatin1(kNoBrowser));
  co_return path;
}

// Reports the error and keeps it as the start's error; init then sees no path and sets the status
// to none.
void WhatsappChatModule::noBrowser(const QString& error) {
  _onError(error, core::StackTrace::current());
  _startError = error;
}

QCoro::Task<> WhatsappChatModule::init() {
  const std::weak_ptr<const bool> alive = _alive;
  // The start under way owns the status: the client it replaces, still signing out, would
  // otherwise show the QR code of a page that is about to go.
  _eventSubscription.cancel();
  _startError.reset();
  status().set(core::ChatModuleStatus::initing);
  auto finding = browserPath();
  const auto path = co_await std::move(finding);
  if (alive.expired()) co_return;
  if (!path) {
    status().set(core::ChatModuleStatus::none);
    co_return;
  }
  auto options = WhatsappOptions::forModule(_settings.cacheFolder, *path);
  options.web = _settings.web;
  // Its worker must not end before the page has signed out, or the page stays paired.
  if (_signingOut) {
    auto signedOut = _signingOut->wait();
    co_await signedOut;
    if (alive.expired()) co_return;
  }
  // A new start replaces the previous one whole: its events would otherwise reach the new
  // repositories' module twice, and its worker would hold on to the browser's pages.
  endClient();
  _client = std::make_shared<WhatsappClient>(_settings.appDatabasePath, _onError,
                                             std::move(options), _clock);
  // The dialogs repository hears every event before the status changes.
  _dialogs = _factories.dialogs(*_client);
  _participants = _factories.participants(*_client);
  _eventSubscription =
      _client->eventsStream().listen([this](const WhatsappEvent& event) { onEvent(event); });
  // Told before the client's init is called, so listeners find the new client and repositories in
  // place and can subscribe ahead of the start.
  _clientChanges.notifyListeners();
  // Numbers the starts, so that a late failure can tell whether it still counts. Example: start 1
  // is waiting when a second init gets here and makes _starts 2; if start 1 then fails, 1 differs
  // from 2 and the status is left to start 2.
  const auto start = ++_starts;
  auto starting = _client->init();
  try {
    co_await std::move(starting);
  } catch (const std::exception& error) {
    // The client reported why through the error callback. A start replaced meanwhile is not
    // this one's to end.
    if (alive.expired() || start != _starts) co_return;
    _startError = QString::fromUtf8(error.what());
    status().set(core::ChatModuleStatus::none);
  }
}

void WhatsappChatModule::onEvent(const WhatsappEvent& event) {
  // The status turns ready on this event, not when the client's init returns.
  if (std::holds_alternative<ReadyEvent>(event)) {
    status().set(core::ChatModuleStatus::ready);
  } else if (std::holds_alternative<LogoutEvent>(event) ||
             std::holds_alternative<AuthenticationFailureEvent>(event)) {
    status().set(core::ChatModuleStatus::unauthorized);
    if (_dialogs) _dialogs->clearData();
  }
}

// The subscription goes first, so no event reaches the module while it is being taken down.
// Listeners are told while the pointers are still set and can let go of what they hold; then the
// repositories go before the client they refer to. Calling it without a client does no harm, as
// the pointers are tested.
void WhatsappChatModule::endClient() {
  _eventSubscription.cancel();
  // The repositories hold on to the client.
  if (_dialogs) _dialogs->dispose();
  if (_client) _clientChanges.notifyListeners();
  _dialogs.reset();
  _participants.reset();
  _client.reset();
}

QCoro::Task<> WhatsappChatModule::checkConnection() {
  const auto current = status().value();
  if (current == core::ChatModuleStatus::initing || current == core::ChatModuleStatus::none ||
      !_client)
    co_return;
  const std::weak_ptr<const bool> alive = _alive;
  co_await _client->checkConnection();
  // Read again because the status may have changed, or the repositories gone, while the check ran.
  if (alive.expired() || status().value() != core::ChatModuleStatus::ready || !_dialogs) co_return;
  // Cleared before the sync, so that contacts missing so far can be asked for again during it.
  if (_participants) _participants->forgetUnavailableContacts();
  co_await _dialogs->sync();
}

QCoro::Task<> WhatsappChatModule::onAppWillClose() {
  // The app may dispose the module before the browser closed; the worker must outlive that.
  const auto client = _client;
  if (client) co_await client->destroy();
}

QCoro::Task<> WhatsappChatModule::logout() {
  // What failed creations made belongs to the account that goes.
  _unfinished.clear();
  const std::weak_ptr<const bool> alive = _alive;
  co_await ChatModule::logout();
  if (alive.expired() || !_client) co_return;
  core::Completer<> signedOut;
  // Set before the client begins to sign out, so an init that comes meanwhile finds it and waits.
  _signingOut = signedOut;
  auto signingOut = _client->logout();
  co_await std::move(signingOut);
  signedOut.complete();
}

void WhatsappChatModule::dispose() {
  // Cancelled first, or a late event could set the status again after it became none.
  _eventSubscription.cancel();
  _downloadStatus.dispose();
  status().set(core::ChatModuleStatus::none);
  ChatModule::dispose();
}

// Returns the chat's id once the chat is in the list and the text is sent. One member means a
// personal chat, which has the member's own id; otherwise a group is made, or found if an earlier
// try may have made it. What each step achieves is kept in creation, so a repeated call goes on
// from there.
QCoro::Task<core::UnifiedObjectId> WhatsappChatModule::createChat(
    std::optional<QString> title, QString text, std::vector<core::UnifiedObjectId> participantIds,
    QStringList phoneNumbers) {
  if (!title || title->isEmpty()) throw core::Error(kGroupNameRequired);
  if (!_client || !_dialogs) throw core::StateError(kInsertCreatedDialogFailed);
  const std::weak_ptr<const bool> alive = _alive;
  QStringList members;
  for (const auto& id : participantIds) members << id.as<WhatsappWid>().nativeValue().serialized;
  // The look-ups run side by side; their answers keep the order of the numbers.
  std::vector<QCoro::Task<std::optional<WidModel>>> lookUps;
  for (const auto& number : phoneNumbers) lookUps.push_back(_client->getWidByPhoneNumber(number));
  for (auto& lookUp : lookUps) {
    // A number without an account is left out without an error.
    if (const auto wid = co_await std::move(lookUp)) members << wid->serialized;
  }
  if (alive.expired() || !_client || !_dialogs) throw core::StateError(kInsertCreatedDialogFailed);

  // Sorted for the key alone: members a, b and b, a give the same key, so a retry is recognized
  // whatever order they were picked in.
  auto sortedMembers = members;
  sortedMembers.sort();
  const CreationKey key{*title, text, sortedMembers};
  auto creation = takeUnfinished(key);
  try {
    if (members.size() == 1) creation.chatId = WidModel::fromSerialized(members.front());
    // Searched only after a createGroup with an unknown outcome. Otherwise a group with the same
    // title and members would be an older one, and the text would go there.
    if (!creation.chatId && creation.mayExist) {
      auto finding = findGroup(_client, *title, members);
      creation.chatId = co_await std::move(finding);
      if (alive.expired() || !_client) throw core::StateError(kInsertCreatedDialogFailed);
    }
    if (!creation.chatId) {
      try {
        auto creating = _client->createGroup(*title, members);
        creation.chatId = (co_await std::move(creating)).groupId;
      } catch (const core::UnconfirmedOutcomeError&) {
        creation.mayExist = true;
        throw;
      }
    }
    if (alive.expired() || !_dialogs) throw core::StateError(kInsertCreatedDialogFailed);
    auto inserting = _dialogs->insertCreatedDialog(*creation.chatId);
    const auto dialogId = co_await std::move(inserting);
    if (alive.expired() || !_dialogs) throw core::StateError(kInsertCreatedDialogFailed);
    auto sending = _dialogs->sendMessage(std::make_shared<const core::SendTextMessageDTO>(
        dialogId, text, std::nullopt, creation.sendId));
    co_await std::move(sending);
    co_return dialogId;
  } catch (const MessageNotSentError&) {
    // Surely not sent: the next try is a new send.
    creation.sendId = WhatsappClient::newSendId();
    if (!alive.expired()) _unfinished.insert_or_assign(key, creation);
    throw;
  } catch (...) {
    // The send may have gone through, so sendId stays. Example: the group was made but the send's
    // outcome is unknown; the next try finds chatId set, skips the creation and sends under the
    // same id.
    if (!alive.expired()) _unfinished.insert_or_assign(key, creation);
    throw;
  }
}

// The entry is removed, so two creations cannot go on from the same one. createChat puts it back
// if it fails again; after a success it stays gone.
WhatsappChatModule::UnfinishedCreation WhatsappChatModule::takeUnfinished(const CreationKey& key) {
  if (auto node = _unfinished.extract(key)) return std::move(node.mapped());
  return {.sendId = WhatsappClient::newSendId()};
}

// Holds its own share of the client, which so lives through both awaits even if endClient drops
// the module's. The title is compared as well, since the same people may share a group with
// another name.
QCoro::Task<std::optional<WidModel>> WhatsappChatModule::findGroup(
    std::shared_ptr<WhatsappClient> client, QString title, QStringList members) {
  auto finding = client->getChatIdWithExactParticipantIds(members);
  const auto found = co_await std::move(finding);
  if (!found) co_return std::nullopt;
  auto reading = client->getChatById(found->serialized);
  const auto chat = co_await std::move(reading);
  if (chat.title != title) co_return std::nullopt;
  co_return found;
}

// False also covers a failed look-up or a missing client, so it does not prove that the number has
// no account.
QCoro::Task<bool> WhatsappChatModule::userIdentificatorIsValid(QString phoneNumber) {
  if (!_client) co_return false;
  try {
    const auto wid = co_await _client->getWidByPhoneNumber(phoneNumber);
    co_return wid.has_value();
  } catch (const std::exception& error) {
    qCDebug(lcWhatsappModule) << "no account for a number:" << error.what();
    co_return false;
  }
}

}  // namespace lumra::whatsapp
