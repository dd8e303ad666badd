// Message rows as every chat view shows them: runs of one author, a link, a lit row, and a
// row's menu.

#include <QCoroTask>
#include <QLabel>
#include <QTimer>

#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/unified_message_widget.h"
#include "rows_screen.h"
#include "screen_registry.h"

namespace lumra::testing {
namespace {

using conversation::UnifiedMessage;
using conversation::UnifiedMessageWidget;

// A group chat's rows: a run of one author, a link, a lit row, the user's own.
class MessageRowsScreen final : public RowsScreen {
 public:
  // Both screens get the same four rows; menu only decides whether the lit row's menu is opened
  // over them.
  MessageRowsScreen(const QString& scratch, bool menu) : RowsScreen(scratch, {760, 420}) {
    const auto ann = addPerson("ann", "Ann Berg");
    const auto olaf = addPerson("olaf", "Olaf Nilsen");
    const QDateTime at(QDate(2026, 3, 5), QTime(15, 7));
    add(ann, at, "Who is in for the climbing trip on Saturday?", true);
    // A minute after the row above and by the same author, so it goes without the profile. The
    // text holds a bare link and a mail address.
    add(ann, at.addSecs(60), "Details are on example.com/trip, write to ann@x.io", false);
    auto* lit = add(olaf, at.addSecs(300), "Count me in!", true);
    add(core::MessageMyProfileSender{}, at.addSecs(420), "Me too, I'll bring the rope.", true);
    column()->addStretch(1);
    lit->_setCurrentHighlighted(true);
    if (menu) {
      // Waits for the event loop, and so for main to show the screen, yet at 50 ms comes before
      // the first grab. With the row as context, the timer is dropped if the row is deleted first.
      QTimer::singleShot(50, lit, [lit] { lit->menuButton().showPopoverMenu(QPoint(560, 30)); });
    }
  }

 private:
  // first tells whether the row shows its author, so pass false within a run. The id is the text's
  // first eight characters, taken before the text is moved; texts that begin alike would share it.
  UnifiedMessageWidget* add(core::MessageSender sender, QDateTime date, QString text, bool first) {
    auto* row = new UnifiedMessageWidget(
        *_services, _popovers,
        UnifiedMessage{.messageId = module().id(text.left(8)),
                       .sender = std::move(sender),
                       .showProfileInfo = first,
                       .date = std::move(date),
                       .messageText = std::move(text),
                       .messageInGroup = true,
                       .onReply = [] {},
                       .reactions = conversation::ReactionMenuDependency<QString>{
                           .isSelected = [](const QString& o) { return o == "❤️"; },
                           .onSelected = [](const QString&) {},
                           .options = [] { return emoji(); },
                           .iconBuilder = [](QWidget* parent, const QString& o, int size) {
                             auto* label = new QLabel(o, parent);
                             QFont font = label->font();
                             // Whole-number arithmetic, multiplied first: a size of 24 gives an 18
                             // pixel emoji.
                             font.setPixelSize(size * 3 / 4);
                             label->setFont(font);
                             return label;
                           },
                       }.loader()},
        this);
    column()->addWidget(row);
    return row;
  }
  // A coroutine because the menu loads its options asynchronously; this one finishes without
  // waiting on anything.
  static QCoro::Task<std::vector<QString>> emoji() {
    // The heart must be spelled exactly as in isSelected, which compares strings, or no option
    // would show as chosen.
    co_return std::vector<QString>{"👍", "❤️", "😂", "😮", "😢", "🙏"};
  }
};

const ScreenRegistration rows("message_rows", [](const QString& scratch) {
  return std::make_unique<MessageRowsScreen>(scratch, false);
});
// The menu is not open yet when the factory returns; the row's timer opens it.
const ScreenRegistration menu("message_menu", [](const QString& scratch) {
  return std::make_unique<MessageRowsScreen>(scratch, true);
});

}  // namespace
}  // namespace lumra::testing
