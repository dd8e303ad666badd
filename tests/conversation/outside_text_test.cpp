
/*
 * Feeds strings that look like markup to a label, a quoted box, a forwarded box, a pending file's
 * card and a chat title, and expects each to be shown as typed. Labels are read back with
 * shownText and the tooltip with shownAsAutoText. The fixture registers a bare chat page first, so
 * that a ChatView can be built around its title alone.
 */
#include "support/outside_text.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "conversation/chat/chat_view.h"
#include "conversation/input/input_media_file_preview.h"
#include "conversation/messages/unified_forwarded_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/ui/text_style.h"
#include "row_services_fixture.h"

namespace lumra::conversation {
namespace {

using testing::kMarkupLookalikes;
using testing::shownAsAutoText;
using testing::shownText;

// findChildren searches all levels, so labels nested deep inside a box are found too.
QStringList shownTexts(const QWidget& widget) {
  QStringList texts;
  for (const auto* label : widget.findChildren<QLabel*>()) texts << shownText(*label);
  return texts;
}

class OutsideTextTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  OutsideTextTest() {
    fixture.chatPages.registerPage(
        core::MessengerId::whatsapp,
        [](QWidget* parent, const QString&, bool, SendLaterMessagesVisibilityState*) {
          return new QWidget(parent);
        });
  }
};

// Names, quotes and titles are written by other people: a label shows them as typed, never as
// the markup they look like.
TEST_F(OutsideTextTest, EveryLabelOfOutsideTextShowsItLiterally) {
  for (const QString& text : kMarkupLookalikes) {
    SCOPED_TRACE(text.toStdString());
    QWidget host;
    auto* label = core::ui::makeLabel(text, core::ui::TextSize::sm, Qt::black, &host);
    EXPECT_EQ(shownText(*label).toStdString(), text.toStdString()) << "makeLabel";

    const core::MessageNameSender author{text};
    UnifiedRepliedMessageWidget quote(services, std::nullopt, text, author, nullptr, nullptr);
    // Quote and author's name are the same string, so two labels must match it exactly. If either
    // changed the text, the count would drop to 1.
    EXPECT_EQ(shownTexts(quote).count(text), 2)
        << "quoted box: " << shownTexts(quote).join(" | ").toStdString();

    UnifiedForwardedMessageWidget forwarded(services, text, author, nullptr);
    EXPECT_EQ(shownTexts(forwarded).count(text), 2)
        << "forwarded box: " << shownTexts(forwarded).join(" | ").toStdString();

    // A file name holds no slash.
    const QString fileName = QString(text).replace('/', '_');
    // A slash left in the name would begin another directory in this path; "a/b" goes in as "a_b".
    InputMediaFilePreview card("/nowhere/" + fileName);
    const auto* name = card.findChild<QLabel*>("name");
    ASSERT_TRUE(name);
    // A long name is cut with an ellipsis, so the expected text is elided with the label's own
    // font and the same width limit.
    EXPECT_EQ(shownText(*name).toStdString(),
              QFontMetrics(name->font())
                  .elidedText(fileName, Qt::ElideRight, InputMediaFilePreview::kMaxNameWidth)
                  .toStdString())
        << "pending file's name";

    ChatView view(fixture.services(), fixture.whatsapp->makeDialog("a", text), false);
    EXPECT_EQ(shownText(view.title()).toStdString(), text.toStdString()) << "chat title";
    // A Qt tooltip has no text format to set: Qt guesses from the string whether it is markup, so
    // it is read back by that rule.
    EXPECT_EQ(shownAsAutoText(view.title().toolTip()).toStdString(), text.toStdString())
        << "chat title's tooltip";
  }
}

}  // namespace
}  // namespace lumra::conversation
