/*
 * Reads messages by page and turns them into rows for a list that runs newest first. Whether a row
 * shows its author, and whether a day separator follows it, depends on the next older message, so
 * each page is paired inside itself first and its edge towards the listed rows is settled apart.
 * The older loader closes the edge above its page, the newer one the edge below. Syncing moves a
 * guid cursor upwards page by page, and `pairAgain` repairs the pairing after a row is removed.
 */
#include "imessage/chat_view/messages_loader.h"

#include <cstdlib>

#include "core/logging/app_logger.h"
#include "core/require_alive.h"
#include "features/participants/participants_repository.h"
#include "imessage/module/trivane.h"

namespace lumra::imessage {

namespace {

constexpr char kLoaderOwner[] = "MessagesLoaderToNewer";

// Rows of this type are never announced as new; older pages keep them.
constexpr std::int64_t kTypeSkippedBySync = 5;

// Days are those of the local time zone, so separators fall at local midnight whatever zone the
// stored time has.
QDate localDay(const QDateTime& time) {
  return time.toLocalTime().date();
}

// Whole hours between the two, cut towards zero.
qint64 hoursBetween(const QDateTime& a, const QDateTime& b) {
  return std::llabs(a.secsTo(b)) / 3600;
}

// Moves each message into a shared constant object, so rows can hold the same message without
// copying it.
std::vector<MessagePtr> shared(std::vector<MessageModel> messages) {
  std::vector<MessagePtr> out;
  out.reserve(messages.size());
  for (auto& message : messages)
    out.push_back(std::make_shared<const MessageModel>(std::move(message)));
  return out;
}

}  // namespace

MessagesPairParams MessagesLoader::getMessagesPairParams(const MessageModel& newer,
                                                         const MessageModel& older) const {
  // `isFromMe` is compared as an optional: unset and false count as different senders.
  const bool sameSender = newer.handleId == older.handleId && newer.isFromMe == older.isFromMe;
  const auto newerDate = messageDate(newer);
  const auto olderDate = messageDate(older);
  const bool sameDay = localDay(newerDate) == localDay(olderDate);
  // A run goes on for the same sender, on the same day, with a gap under two hours. A gap of 1 h
  // 59 min is 7140 s, which cuts to 1 and hides the author; two full hours give 2 and show it.
  // Messages at 23:50 and 00:10 also start a new run, as their days differ.
  return {.date = newerDate,
          .showProfileInfo = !(sameSender && sameDay && hoursBetween(newerDate, olderDate) <= 1),
          .isNewDay = !sameDay};
}

PersonNotifier* MessagesLoader::getCurrentParticipantNotifierByMessage(
    const MessageModel& message) const {
  // An unset `isFromMe` also differs from false, so such a message gets no person, just like the
  // user's own.
  if (message.isFromMe != false) return nullptr;
  if (!message.handle) {
    _params.logger.w("Handle not found for message: " + message.guid);
    return nullptr;
  }
  const IMessageObjectId account(message.handle->id);
  if (const auto person = _people.getParticipantIdByMessengerParticipantId(account))
    return &_people.participants()[*person];
  _params.logger.w("Current participant not found for handle: " + message.handle->id);
  return nullptr;
}

MessageChatItem MessagesLoader::itemOf(const MessagePtr& message, bool showProfileInfo) const {
  return {.message = message,
          .dialogId = _params.dialogId,
          .participantNotifier = getCurrentParticipantNotifierByMessage(*message),
          .showProfileInfo = showProfileInfo};
}

void MessagesLoader::addPairedItems(const std::vector<MessagePtr>& page,
                                    std::vector<ChatItemState>& out) const {
  // Written as `i + 1 < size` because `size - 1` would wrap around on an empty page. A page of one
  // message adds nothing; its last message is left to the caller, who knows what lies below it.
  for (std::size_t i = 0; i + 1 < page.size(); ++i) {
    const auto pair = getMessagesPairParams(*page[i], *page[i + 1]);
    out.emplace_back(itemOf(page[i], pair.showProfileInfo));
    // The separator follows the message because the list runs backwards in time: it stands above
    // that day's oldest message on screen and carries that day's date.
    if (pair.isNewDay) out.emplace_back(DateSeparatorChatItem{pair.date});
  }
}

QCoro::Task<std::vector<MessagePtr>> MessagesLoaderToOlder::loadNextPage(
    std::optional<QString> olderThanGuid, bool loadOnlyFirstItem) {
  auto reading = _params.client.getMessages({.chatGuid = chatGuid(),
                                             .offset = 0,
                                             .limit = loadOnlyFirstItem ? 1 : _params.pageSize,
                                             .olderThanGuid = std::move(olderThanGuid),
                                             .order = "DESC"});
  co_return shared((co_await std::move(reading)).items);
}

std::vector<ChatItemState> MessagesLoaderToOlder::generateNextPageItems(
    const std::vector<MessagePtr>& page, const ChatItemState* last) const {
  std::vector<ChatItemState> items;
  if (page.empty()) return items;
  // The listed row had no known older neighbour when it was added, so its day is closed only now.
  // With a last row from Tuesday and a page starting on Monday, a separator for Tuesday comes
  // first.
  if (last && localDay(dateOf(*last)) != localDay(messageDate(*page.front())))
    items.emplace_back(DateSeparatorChatItem{dateOf(*last)});
  addPairedItems(page, items);
  // The next older message is not read yet, so the oldest row shows its author.
  items.emplace_back(itemOf(page.back(), true));
  return items;
}

// Skips separators and labels at the end. The pointer goes into `items` and is stale once that
// vector changes.
const ChatItemState* MessagesLoaderToOlder::getLastItem(const std::vector<ChatItemState>& items) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (std::holds_alternative<MessageChatItem>(*it) || temporaryItemOf(*it)) return &*it;
  }
  return nullptr;
}

QCoro::Task<int> MessagesLoaderToNewer::syncNextPages(std::optional<QString> cursor,
                                                      PageHandler onPage) {
  int count = 0;
  while (cursor) {
    auto loading = loadNextPage(*cursor);
    auto page = co_await std::move(loading);
    // No guid means the read came back empty or failed. A page holding nothing but skipped rows
    // still has one, so the sync goes on past it with an empty `messages`.
    if (!page.newestGuid) break;
    // Counted before the handler runs, so a page whose handler throws is included in the answer.
    count += static_cast<int>(page.messages.size());
    try {
      onPage(std::move(page.messages));
    } catch (const std::exception& error) {
      _params.logger.e(QStringLiteral("error syncing to newer: %1, %2, %3")
                           .arg(_params.dialogId.value(), *cursor)
                           .arg(count),
                       QString::fromUtf8(error.what()));
      break;
    }
    cursor = page.newestGuid;
  }
  co_return count;
}

// Read upwards from the cursor, so a burst of any size arrives whole, a page at a time.
QCoro::Task<MessagesLoaderToNewer::NewerPage> MessagesLoaderToNewer::loadNextPage(QString cursor) {
  // Copied into the coroutine before the first suspension: on resuming, the loader may be gone,
  // and its members must not be touched until both checks have passed.
  const std::weak_ptr<const bool> alive = _alive;
  const auto listAlive = _params.listAlive;
  std::vector<MessageModel> ascending;
  try {
    auto reading = _params.client.getMessages({.chatGuid = chatGuid(),
                                               .offset = 0,
                                               .limit = _params.pageSize,
                                               .newerThanGuid = cursor,
                                               .order = "ASC"});
    ascending = (co_await std::move(reading)).items;
  } catch (const std::exception& error) {
    // Checked before logging too, since the logger is reached through `_params`. After the log the
    // page stays empty, which ends the sync.
    core::requireAlive(alive, kLoaderOwner);
    core::requireAlive(listAlive, kLoaderOwner);
    _params.logger.e("error loading page newer than id: " + cursor,
                     QString::fromUtf8(error.what()));
  }
  core::requireAlive(alive, kLoaderOwner);
  core::requireAlive(listAlive, kLoaderOwner);
  NewerPage page;
  if (ascending.empty()) co_return page;
  // Taken before the loop moves the messages out and before any are skipped, so the cursor also
  // passes skipped rows. Reading 1, 2, 3 with 2 skipped gives the messages 3, 1 and the guid of 3.
  page.newestGuid = ascending.back().guid;
  for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
    if (it->type == kTypeSkippedBySync) continue;
    page.messages.push_back(std::make_shared<const MessageModel>(std::move(*it)));
  }
  co_return page;
}

std::vector<ChatItemState> MessagesLoaderToNewer::generateNextPageItems(
    const std::vector<MessagePtr>& page, const ChatItemState* first) const {
  std::vector<ChatItemState> items;
  if (page.empty()) return items;
  addPairedItems(page, items);
  const auto& oldest = page.back();
  // In an empty list the oldest message has nothing below it, so it shows its author and, when
  // dated, opens its day.
  if (!first) {
    items.emplace_back(itemOf(oldest, true));
    if (oldest->date) items.emplace_back(DateSeparatorChatItem{*oldest->date});
  } else if (const auto* message = std::get_if<MessageChatItem>(first)) {
    const auto pair = getMessagesPairParams(*oldest, *message->message);
    items.emplace_back(itemOf(oldest, pair.showProfileInfo));
    if (pair.isNewDay) items.emplace_back(DateSeparatorChatItem{pair.date});
  } else {
    // The first row is no delivered message, so there is no pair to compare: an incoming message
    // shows its author, the user's own does not.
    items.emplace_back(itemOf(oldest, !oldest->isFromMe.value_or(false)));
    if (oldest->date && localDay(*oldest->date) != localDay(dateOf(*first)))
      items.emplace_back(DateSeparatorChatItem{*oldest->date});
  }
  return items;
}

std::vector<ChatItemState> MessagesLoaderToNewer::generateSendingMessage(
    const QString& text, const ChatItemState* first,
    std::shared_ptr<const MessageModel> replyToMessage, const core::TemporaryObjectId& id) const {
  const auto now = QDateTime::currentDateTime();
  SendingMessageChatItem sending{{.id = id,
                                  .text = text,
                                  .date = now,
                                  .showProfileInfo = true,
                                  .replyToMessage = std::move(replyToMessage)}};
  const auto* message = first ? std::get_if<MessageChatItem>(first) : nullptr;
  // Without a delivered message on top, the new row keeps its author and gets no separator.
  if (!message) return {sending};
  const auto previous = message->date();
  const bool sameDay = localDay(now) == localDay(previous);
  // The same run rule as for pairs, with the new text always the user's. An own message from 90
  // minutes ago on the same day hides the author.
  sending.showProfileInfo =
      !(message->message->isFromMe == true && sameDay && hoursBetween(now, previous) <= 1);
  std::vector<ChatItemState> items{sending};
  if (!sameDay) items.emplace_back(DateSeparatorChatItem{now});
  return items;
}

void MessagesLoaderToNewer::pairAgain(std::vector<ChatItemState>& items, std::size_t at) const {
  const auto isSeparator = [&](std::size_t i) {
    return i < items.size() && std::holds_alternative<DateSeparatorChatItem>(items[i]);
  };
  // Removing X from M3, separator, X, separator, M1 at index 2 leaves both separators side by
  // side. The one at `at` goes; the one above it belongs to the newer day and stays.
  if (at > 0 && isSeparator(at - 1) && isSeparator(at)) items.erase(items.begin() + at);
  // The nearest rows above and below the seam, past any separator.
  std::size_t newer = at;
  while (newer > 0 && isSeparator(newer - 1)) --newer;
  // Nothing but separators lies above the seam, so no row needs pairing.
  if (newer == 0) return;
  --newer;
  std::size_t older = at;
  while (isSeparator(older)) ++older;
  const ChatItemState* below = older < items.size() ? &items[older] : nullptr;
  // A label breaks the run: the row above it shows its author as if nothing lay below.
  if (below && std::holds_alternative<NewMessagesLabelChatItem>(*below)) below = nullptr;

  bool showProfileInfo = true;
  const auto* newerMessage = std::get_if<MessageChatItem>(&items[newer]);
  const auto* olderMessage = below ? std::get_if<MessageChatItem>(below) : nullptr;
  if (newerMessage && olderMessage) {
    showProfileInfo =
        getMessagesPairParams(*newerMessage->message, *olderMessage->message).showProfileInfo;
  } else if (below && (newerMessage || temporaryItemOf(items[newer]))) {
    // A text being sent is the user's own: a run goes on only between the user's rows.
    const auto own = [](const ChatItemState& item) {
      const auto* message = std::get_if<MessageChatItem>(&item);
      return message ? message->message->isFromMe == true : temporaryItemOf(item) != nullptr;
    };
    const auto newerDate = dateOf(items[newer]);
    const auto olderDate = dateOf(*below);
    showProfileInfo =
        !(own(items[newer]) && own(*below) && localDay(newerDate) == localDay(olderDate) &&
          hoursBetween(newerDate, olderDate) <= 1);
  }
  // Row kinds without a `showProfileInfo` field are left as they are.
  std::visit(
      [&](auto& row) {
        if constexpr (requires { row.showProfileInfo; }) row.showProfileInfo = showProfileInfo;
      },
      items[newer]);
}

}  // namespace lumra::imessage
