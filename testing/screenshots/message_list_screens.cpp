// The chat views' scrolling message list over a group's history: a day separator, the
// "New messages" band, rows with and without their author's name, and the sections below the
// newest message.

#include <QMap>

#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/unified_date_separator_chat_widget.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "rows_screen.h"
#include "screen_registry.h"

namespace lumra::testing {
namespace {

using conversation::MessageListItem;
using conversation::MessageListView;
using conversation::UnifiedMessage;
using conversation::UnifiedMessageWidget;

// Shows a scrolling list whose rows are made on demand. The helpers below write the history oldest
// first, each putting a key into _order and a builder for it into _rows. The constructor then
// hands the list the keys in reverse, and the list calls back with a key when it wants that row's
// widget. Fixed dates on two days keep the separators and times the same in each run.
const QDateTime kYesterday(QDate(2026, 3, 4), QTime(18, 40));
const QDateTime kToday(QDate(2026, 3, 5), QTime(9, 12));

class MessageListScreen final : public RowsScreen {
 public:
  explicit MessageListScreen(const QString& scratch) : RowsScreen(scratch, {760, 720}) {
    const auto ann = addPerson("ann", "Ann Berg");
    const auto olaf = addPerson("olaf", "Olaf Nilsen");
    const core::MessageSender me = core::MessageMyProfileSender{};
    // Oldest first here; the list takes them newest first.
    separator("yesterday", kYesterday);
    message(ann, kYesterday, "Who is bringing the tent?", true);
    message(olaf, kYesterday.addSecs(60), "I have one for four people.", true);
    // Same author half a minute later, so the name is left out; the caller decides this, not the
    // list.
    message(olaf, kYesterday.addSecs(90), "It is a bit heavy though.", false);
    message(me, kYesterday.addSecs(300), "I can carry it part of the way.", true);
    separator("today", kToday);
    message(ann, kToday, "Train leaves at 8:15 from platform 3.", true);
    // The band's place in the sequence alone parts old from new: the 9:12 message stays above it,
    // those from 9:32 on fall below.
    band();
    message(olaf, kToday.addSecs(1200), "Got the tickets!", true);
    message(olaf, kToday.addSecs(1260), "Sending them to you now.", false);
    message(ann, kToday.addSecs(1500), "Thanks, see you at the station.", true);
    suggestions();

    // Each key in _order needs a builder in _rows: for an unknown key value() gives an empty
    // function, and calling that throws. Each call makes a new widget without a parent.
    auto* list = new MessageListView([this](const QString& key) { return _rows.value(key)(); });
    std::vector<MessageListItem> items;
    // Reversed, "suggestions" becomes the first item and "yesterday" the last, which puts the
    // suggestions below the newest message.
    for (auto key = _order.rbegin(); key != _order.rend(); ++key) items.push_back({*key});
    list->setItems(std::move(items));
    column()->addWidget(list, 1);
  }

 private:
  void message(core::MessageSender sender, const QDateTime& at, QString text, bool withAuthor) {
    // The number is the count of all entries so far, separators and band included: the first
    // message is m1, and the one after "today" is m6. As the count only grows, no key comes twice.
    const QString key = QStringLiteral("m%1").arg(_order.size());
    _order.push_back(key);
    // Everything is captured by value, because the list calls the builder after this method has
    // returned.
    _rows.insert(key, [this, sender, at, text, withAuthor, key] {
      return new UnifiedMessageWidget(*_services, _popovers,
                                      UnifiedMessage{.messageId = module().id(key),
                                                     .sender = sender,
                                                     .showProfileInfo = withAuthor,
                                                     .date = at,
                                                     .messageText = text,
                                                     .messageInGroup = true});
    });
  }
  // The key must be new: a repeated one would replace the earlier builder yet stand twice in
  // _order.
  void separator(const QString& key, const QDateTime& day) {
    _order.push_back(key);
    _rows.insert(key, [day] {
      return new conversation::UnifiedDateSeparatorChatWidget(day, QStringLiteral("M/d/yy"));
    });
  }
  // The key is fixed, so a screen can hold one band at most.
  void band() {
    _order.push_back(QStringLiteral("new"));
    _rows.insert(QStringLiteral("new"), [] { return new conversation::UnifiedNewMessagesWidget; });
  }

  // Must be called last to end up below all messages. Choosing a suggestion does nothing here.
  void suggestions() {
    _order.push_back(QStringLiteral("suggestions"));
    _rows.insert(QStringLiteral("suggestions"), [] {
      return new conversation::MessageSuggestionsSliverList(
          {{"See you there!"}, {"Can you send me mine too?"}}, [](const auto&) {}, false, true);
    });
  }

  std::vector<QString> _order;
  // Holds builders rather than widgets; the order of the rows is kept in _order, since a QMap
  // sorts by key.
  QMap<QString, std::function<QWidget*()>> _rows;
};

const ScreenRegistration messageList("message_list", [](const QString& scratch) {
  return std::make_unique<MessageListScreen>(scratch);
});

}  // namespace
}  // namespace lumra::testing
