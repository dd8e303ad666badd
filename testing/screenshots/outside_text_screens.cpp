// A chat whose title, quotes, forwarded header and reaction look like markup: each shows as
// typed. Below them a quote of five lines shows its first three, the third ending in "…".

#include <QCoroTask>

#include "conversation/chat/chat_view.h"
#include "conversation/messages/reactions/reactions_row.h"
#include "conversation/messages/unified_forwarded_message_widget.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/ui/text_style.h"
#include "rows_screen.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

using conversation::UnifiedMessage;
using conversation::UnifiedMessageWidget;

// This string is both written into the seed and used to find the chat again in the filtered list,
// so the lookup works only if the markup passes through the app unchanged.
const QString kTitle = QStringLiteral("<b>Nora</b> & <a href=\"https://example.com\">co</a>");
// A fixed moment keeps the time on the rows the same on every run.
const QDateTime kAt(QDate(2026, 3, 5), QTime(15, 7));

// The page builder sets this name and the last wait looks for it, so both have to use the same
// constant.
constexpr auto kRowsName = "outside-text-rows";

// The chat's messages: rows over their own fake module, as the message screens draw them.
class OutsideTextRows final : public RowsScreen {
 public:
  explicit OutsideTextRows(const QString& scratch) : RowsScreen(scratch, {760, 600}) {
    // The name mixes a tag with an entity: a label that took it for rich text would drop `<i>` and
    // turn `&lt;` into `<`.
    const auto olaf = addPerson("olaf", "<i>Olaf</i> &lt;3");
    // The builder is stored in the message and may run after this constructor has ended, so it
    // keeps its own copy of `olaf`.
    add(olaf, "Sure, bring it along.", [this, olaf](const auto& context) {
      return new conversation::UnifiedRepliedMessageWidget(*_services, std::nullopt,
                                                           "Can I use <b> here? a &lt; b", olaf,
                                                           nullptr, &context.theme, context.parent);
    });
    // This is the one row whose sender is the user's own profile, which is what makes `add` give
    // it the reaction.
    add(core::MessageMyProfileSender{}, "From the club:", [this](const auto& context) {
      return new conversation::UnifiedForwardedMessageWidget(
          *_services, QString("<img src=\"/tmp/lumra-outside.png\"> stays text"),
          core::MessageNameSender{"<a href=\"https://example.com\">Club</a>"}, nullptr,
          context.parent);
    });
    add(olaf, "And the packing list:", [this, olaf](const auto& context) {
      return new conversation::UnifiedRepliedMessageWidget(
          *_services, std::nullopt, "1. Boots\n2. Rope\n3. Map\n4. Stove\n5. Tent", olaf, nullptr,
          &context.theme, context.parent);
    });
    // The stretch takes the height left over, so the rows keep their own heights and stay at the
    // top.
    column()->addStretch(1);
  }

 private:
  // The message id is made from the first eight characters of the text, so the texts have to
  // differ there: "Sure, bring it along." gives "Sure, br" and "From the club:" gives "From the".
  // Reading `text` for the id and then moving it is in order, because the initialisers in braces
  // run from top to bottom.
  void add(core::MessageSender sender, QString text, conversation::MessageRowBuilder reply) {
    using Row = conversation::ReactionsRow<QString, QString>;
    // Worked out before `sender` is moved into the message, and captured by value for the builder
    // that runs later.
    const bool reacted = std::holds_alternative<core::MessageMyProfileSender>(sender);
    column()->addWidget(new UnifiedMessageWidget(
        *_services, _popovers,
        UnifiedMessage{
            .messageId = module().id(text.left(8)),
            .sender = std::move(sender),
            .date = kAt,
            .messageText = std::move(text),
            .messageInGroup = true,
            .reactionsBuilder =
                [this, reacted](const conversation::MessageRowContext& context) -> QWidget* {
              if (!reacted) return nullptr;
              // Items and reactions are both plain strings here, and `reactionOf` hands the item
              // back as it is, so the markup is not altered on the way to the label.
              return new Row(
                  *_services, context,
                  Row::Config{
                      .reactionItems = {"<b>x</b>"},
                      .reactionOf = [](const QString& r) { return r; },
                      .participantIdOf = [](const QString&) { return std::optional<qint64>(0); },
                      .emojiBuilder =
                          [](const QString& emoji, int) {
                            return core::ui::makeLabel(emoji, core::ui::TextSize::sm,
                                                       core::ui::appTheme().colors.foreground,
                                                       nullptr);
                          },
                  });
            },
            .replyBuilder = std::move(reply)},
        this));
  }
};

const ScreenRegistration outsideTexts("chat_outside_texts", [](const QString& scratch) {
  auto seed = loadSeed(defaultSeedPath());
  // The title is changed before the scene is made from the seed; the seed needs at least one chat,
  // as `front()` is used unchecked.
  seed.front().title = kTitle;
  auto scene = std::make_unique<ChatsPageScene>(scratch, seed);
  // Registered before the chat is focused below, so that focusing it can open this page. `scratch`
  // is copied into the builder because a page may be built after this factory has returned.
  scene->chatPages().registerPage(seed.front().messenger,
                                  [scratch](QWidget* parent, const QString&, bool,
                                            conversation::SendLaterMessagesVisibilityState*) {
                                    auto* rows = new OutsideTextRows(scratch);
                                    rows->setObjectName(kRowsName);
                                    // The rows are made without a parent, so ownership passes to
                                    // the chat page only here.
                                    rows->setParent(parent);
                                    return rows;
                                  });
  auto& view = scene->view();
  scene->show();
  // The tab is chosen before the index is looked up, since the index counts positions in the
  // filtered list and another filter would shift them.
  QCoro::waitFor(view.state().splitInboxes().selectFilterTab(inbox::ChatsTabFilterPersonal{}));
  waitFor([&] { return scene->modulesStarted(); });
  int index = -1;
  waitFor([&] {
    // The list is read afresh on each round, because chats and their titles can arrive while
    // events are handled. A chat whose `primaryInfo()` is still null is passed over and tried
    // again on the next round.
    const auto& chats = view.state().chats().filteredChats();
    for (std::size_t i = 0; i < chats.size() && index < 0; ++i)
      if (chats[i]->primaryInfo() && chats[i]->primaryInfo()->title() == kTitle) index = int(i);
    return index >= 0;
  });
  view.state().focusing().focusIndex(index);
  // By name: the rows' class has no meta-object of its own for findChild to tell it apart.
  waitFor([&] { return view.chatPane() && view.chatPane()->findChild<QWidget*>(kRowsName); });
  return scene;
});

}  // namespace
}  // namespace lumra::testing
