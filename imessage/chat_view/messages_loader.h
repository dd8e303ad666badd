#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "imessage/chat_view/chat_item_state.h"

namespace lumra::core {
class AppLogger;
}
namespace lumra::features {
class ParticipantsRepository;
}

namespace lumra::imessage {

class Trivane;

using MessagePtr = std::shared_ptr<const MessageModel>;

// Two neighbouring messages, the newer first.
struct MessagesPairParams {
  QDateTime date;  // the newer message's
  bool showProfileInfo = true;
  bool isNewDay = false;
};

struct MessagesLoaderParams {
  IMessageObjectId dialogId;
  Trivane& client;
  core::AppLogger& logger;
  int pageSize = 30;
  // The list's liveness: a read that resumes after it expired goes no further.
  std::weak_ptr<const bool> listAlive;
};

// What both page loaders share: pairing neighbours and finding the sender's person.
class MessagesLoader {
 public:
  MessagesLoader(MessagesLoaderParams params, features::ParticipantsRepository& people)
      : _params(std::move(params)), _people(people) {}

  MessagesPairParams getMessagesPairParams(const MessageModel& newer,
                                           const MessageModel& older) const;
  // The directory's own observable of the sender of an incoming message, or null.
  PersonNotifier* getCurrentParticipantNotifierByMessage(const MessageModel& message) const;

 protected:
  QString chatGuid() const { return _params.dialogId.nativeValue(); }
  MessageChatItem itemOf(const MessagePtr& message, bool showProfileInfo) const;
  // Every message of a page (newest first) but the last, each paired with the next older one,
  // with a day separator after the oldest of each day.
  void addPairedItems(const std::vector<MessagePtr>& page, std::vector<ChatItemState>& out) const;

  MessagesLoaderParams _params;
  features::ParticipantsRepository& _people;
};

// Pages further back in the history.
class MessagesLoaderToOlder : public MessagesLoader {
 public:
  using MessagesLoader::MessagesLoader;

  // Newest first; a failing query fails the page.
  QCoro::Task<std::vector<MessagePtr>> loadNextPage(std::optional<QString> olderThanGuid,
                                                    bool loadOnlyFirstItem);
  // `last`: the last message or temporary item already listed.
  std::vector<ChatItemState> generateNextPageItems(const std::vector<MessagePtr>& page,
                                                   const ChatItemState* last) const;
  static const ChatItemState* getLastItem(const std::vector<ChatItemState>& items);
};

// Messages that arrived after the newest one listed, and items of texts being sent.
class MessagesLoaderToNewer : public MessagesLoader {
 public:
  using MessagesLoader::MessagesLoader;
  // Called with each page, newest first, in the order the pages arrived.
  using PageHandler = std::function<void(std::vector<MessagePtr>)>;

  // The pages after `cursor`, oldest page first, until one comes back empty; a failure is
  // logged and ends the sync. Answers how many messages were read. StateError when the loader
  // is destroyed meanwhile.
  QCoro::Task<int> syncNextPages(std::optional<QString> cursor, PageHandler onPage);
  // `first`: the list's first item.
  std::vector<ChatItemState> generateNextPageItems(const std::vector<MessagePtr>& page,
                                                   const ChatItemState* first) const;
  std::vector<ChatItemState> generateSendingMessage(
      const QString& text, const ChatItemState* first,
      std::shared_ptr<const MessageModel> replyToMessage, const core::TemporaryObjectId& id) const;
  // Pairs the rows that met where a row of `items` was removed at `at`: the newer one shows its
  // author by what now lies below it, and two day separators that met keep the newer one.
  void pairAgain(std::vector<ChatItemState>& items, std::size_t at) const;

 private:
  struct NewerPage {
    std::vector<MessagePtr> messages;   // newest first, without the type the view never shows
    std::optional<QString> newestGuid;  // of the page as read; none when it was empty
  };
  QCoro::Task<NewerPage> loadNextPage(QString cursor);

  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
