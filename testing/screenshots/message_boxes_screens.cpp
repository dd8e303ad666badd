// What the chat views put around and under messages: quotes, forwarded boxes, day separators,
// the new-messages band, status rows, and reaction badges.

#include <QLabel>

#include "conversation/messages/reactions/reactions_row.h"
#include "conversation/messages/unified_date_separator_chat_widget.h"
#include "conversation/messages/unified_forwarded_message_widget.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/messages/unified_notice_message_widgets.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "conversation/messages/unified_sending_message_widget.h"
#include "rows_screen.h"
#include "screen_registry.h"

namespace lumra::testing {
namespace {

using conversation::UnifiedMessage;
using conversation::UnifiedMessageWidget;

// Draws two screens of message rows, one for boxes and notices and one for reaction badges,
// stacked in the column of RowsScreen. What sits inside a row is not passed as a widget but as a
// builder, which is called with the row's context and returns the quote, forwarded box or badges.
// Each screen lights one row after all are in place. The fixed date keeps the times shown the same
// in each run.
const QDateTime kBoxesAt(QDate(2026, 3, 5), QTime(15, 7));

class MessageBoxesScreen final : public RowsScreen {
 public:
  // The people come first, since the rows and the quote take them as senders. Rows are added from
  // top to bottom in the order they appear in the picture.
  explicit MessageBoxesScreen(const QString& scratch) : RowsScreen(scratch, {760, 720}) {
    const auto ann = addPerson("ann", "Ann Berg");
    const auto olaf = addPerson("olaf", "Olaf Nilsen");
    auto* c = column();
    c->addWidget(new conversation::UnifiedDateSeparatorChatWidget(kBoxesAt, "M/d/yy", this));
    add(ann, "The trip is on, see you at the station.", {});
    // The sender is captured by value because the builder may run after this constructor's locals
    // are gone. Theme and parent come from the context, so the quote is styled and owned by the
    // row that asks for it.
    auto* quoted = add(olaf, "Great, I'll be there at eight.", [this, ann](const auto& context) {
      return new conversation::UnifiedRepliedMessageWidget(
          *_services, module().id("trip"), "The trip is on, see you at the station.", ann, nullptr,
          &context.theme, context.parent);
    });
    add(core::MessageMyProfileSender{}, "Look what Olaf found:", [this](const auto& context) {
      return new conversation::UnifiedForwardedMessageWidget(
          *_services, QString("The cabin has room for six."),
          core::MessageNameSender{"Climbing club"}, nullptr, context.parent);
    });
    c->addWidget(new conversation::UnifiedNewMessagesWidget(this));
    c->addWidget(new conversation::UnifiedDeletedMessageWidget(this));
    c->addWidget(new conversation::UnifiedUnsupportedMessageWidget(QString("poll"), this));
    // The dates follow the rows' 15:07: 600 seconds later is 15:17 for the message being sent, and
    // 660 is 15:18 for the failed one.
    c->addWidget(new conversation::UnifiedSendingMessageWidget(
        *_services, {.messageText = "On my way!", .date = kBoxesAt.addSecs(600)}, this));
    // The two empty callbacks stand for the actions of a failed message; using them in this screen
    // changes nothing.
    c->addWidget(new conversation::UnifiedUnsentMessageWidget(
        *_services, {.messageText = "Running late, sorry.", .date = kBoxesAt.addSecs(660)}, [] {},
        [] {}, this));
    // Takes up the spare height, so the rows keep their own heights at the top.
    c->addStretch(1);
    quoted->_setCurrentHighlighted(true);
  }

 private:
  // The id is the first eight characters of the text, "The trip" for the first row, so two texts
  // in a screen must not begin alike. Fields are initialised in order, which is why the id can be
  // read from text before text is moved away. Pass {} as reply for a row without a box.
  UnifiedMessageWidget* add(core::MessageSender sender, QString text,
                            conversation::MessageRowBuilder reply) {
    auto* row = new UnifiedMessageWidget(*_services, _popovers,
                                         UnifiedMessage{.messageId = module().id(text.left(8)),
                                                        .sender = std::move(sender),
                                                        .date = kBoxesAt,
                                                        .messageText = std::move(text),
                                                        .messageInGroup = true,
                                                        .replyBuilder = std::move(reply)},
                                         this);
    column()->addWidget(row);
    return row;
  }
};

// One reactor's record in the screen: the emoji and who chose it.
struct Reaction {
  QString emoji;
  // Empty means a reactor without an id, which differs from 0: 0 is a value like any other here.
  // The rows below use both.
  std::optional<qint64> participantId;
};
using ReactionsRow = conversation::ReactionsRow<Reaction, QString>;

class MessageReactionsScreen final : public RowsScreen {
 public:
  explicit MessageReactionsScreen(const QString& scratch) : RowsScreen(scratch, {760, 380}) {
    std::vector<qint64> people;
    // The key is the first three characters in lower case: "ann" and "ola", but "bo " and "cy "
    // with their trailing space. The ids keep the order of the names, so people[3] is the last
    // one.
    for (const auto* name : {"Ann Berg", "Olaf Nilsen", "Bo Lind", "Cy Dahl"})
      people.push_back(addParticipant(QString(name).left(3).toLower(), name).id);
    // Records are one per reactor, not per emoji: the thumb occurs four times here and the party
    // popper once. The last thumb comes after the popper, so equal emoji need not be neighbours.
    add("Summit at noon!", {{"👍", people[0]}, {"👍", people[1]}, {"👍", people[2]},
                            {"🎉", 0}, {"👍", 0}});
    // Four hearts and one laugh from four people: people[1] gave both, so one person may hold
    // several records.
    auto* lit = add("Photos are up on the drive.",
                    {{"❤️", people[0]}, {"❤️", people[1]}, {"❤️", people[2]}, {"❤️", people[3]},
                     {"😂", people[1]}});
    add("Who forgot the rope?", {{"😮", std::nullopt}, {"🙏", people[3]}});
    column()->addStretch(1);
    lit->_setCurrentHighlighted(true);
  }

 private:
  // The builder keeps its own copy of the reactions, so it can run after this call has returned,
  // and more than once.
  UnifiedMessageWidget* add(QString text, std::vector<Reaction> reactions) {
    auto* row = new UnifiedMessageWidget(
        *_services, _popovers,
        UnifiedMessage{
            .messageId = module().id(text.left(8)),
            .sender = core::MessageMyProfileSender{},
            .date = kBoxesAt,
            .messageText = std::move(text),
            .reactionsBuilder =
                [this, reactions](const conversation::MessageRowContext& context) -> QWidget* {
              // The row knows nothing of Reaction: it reads the emoji and the reactor through the
              // callbacks below.
              return new ReactionsRow(
                  *_services, context,
                  ReactionsRow::Config{
                      .reactionItems = reactions,
                      .reactionOf = [](const Reaction& r) { return r.emoji; },
                      .participantIdOf = [](const Reaction& r) { return r.participantId; },
                      .emojiBuilder = [](const QString& emoji, int size) {
                        auto* label = new QLabel(emoji);
                        QFont font = label->font();
                        // Three quarters of the size asked for, in whole pixels: 20 gives 15 and
                        // 18 gives 13. Multiplying first matters, as 3 / 4 alone would be 0.
                        font.setPixelSize(size * 3 / 4);
                        label->setFont(font);
                        return label;
                      },
                  });
            }},
        this);
    column()->addWidget(row);
    return row;
  }
};

const ScreenRegistration boxes("message_boxes", [](const QString& scratch) {
  return std::make_unique<MessageBoxesScreen>(scratch);
});
const ScreenRegistration reactions("message_reactions", [](const QString& scratch) {
  return std::make_unique<MessageReactionsScreen>(scratch);
});

}  // namespace
}  // namespace lumra::testing
