// The chat page of the local run's chats: a chat with scheduled messages and its person, a
// group with its members, files dragged over a Telegram chat, and a person's profile with its
// notes, the "add contact" highlight and the call confirmation.

#include <QApplication>
#include <QCoroTask>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "conversation/chat/chat_view.h"
#include "conversation/panel/chat_panel_view.h"
#include "conversation/panel/notes/participant_notes_sliver_view.h"
#include "conversation/panel/participant/participant_primary_info_view.h"
#include "conversation/panel/participant/participant_secondary_info_sliver_view.h"
#include "conversation/panel/participant/participant_view.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/chats_page_scene/chats_page_scene.h"

namespace lumra::testing {
namespace {

// The scene on `tab` with the chat titled `title` open; then `andThen` on its chat page.
std::unique_ptr<QWidget> chatPage(const QString& scratch, inbox::ChatsTabFilter tab,
                                  QString title,
                                  std::function<void(conversation::ChatView&)> andThen = {}) {
  auto scene = std::make_unique<ChatsPageScene>(scratch, loadSeed(defaultSeedPath()));
  auto& view = scene->view();
  // The chats load once the page is shown.
  scene->show();
  QCoro::waitFor(view.state().splitInboxes().selectFilterTab(tab));
  waitFor([&] { return scene->modulesStarted(); });
  int index = -1;
  // Repeats until a chat with exactly this title is in the filtered list, which is read afresh on
  // each poll. Chats without primary info are passed over, and `index < 0` ends the loop at the
  // first match: with the title on the third chat, `index` becomes 2. The title must belong to a
  // chat that the selected tab lists, or it isn't found.
  waitFor([&] {
    const auto& chats = view.state().chats().filteredChats();
    for (std::size_t i = 0; i < chats.size() && index < 0; ++i) {
      const auto& info = chats[i]->primaryInfo();
      if (info && info->title() == title) index = static_cast<int>(i);
    }
    return index >= 0;
  });
  view.state().focusing().focusIndex(index);
  conversation::ChatView* page = nullptr;
  // The pane may be empty or hold another view at first; dynamic_cast gives null for both, which
  // keeps the wait going.
  waitFor([&] { return (page = dynamic_cast<conversation::ChatView*>(view.chatPane())); });
  if (andThen) andThen(*page);
  return scene;
}

const ScreenRegistration chat("chat_page", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Nora Nilsen");
});

const ScreenRegistration scheduled("chat_page_scheduled", [](const QString& scratch) {
  // The step toggles, so it relies on the scheduled messages being hidden when the page opens.
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Nora Nilsen",
                  [](conversation::ChatView& page) { page.wm().toggleShowSendLaterMessages(); });
});

const ScreenRegistration members("chat_page_members", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterGroups{}, "Marketing sync");
});

const ScreenRegistration drop("chat_page_drop", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "Hana Haddad",
                  [](conversation::ChatView& page) {
                    auto* mime = new QMimeData;
                    // The drag event doesn't own its mime data. With the page as parent, the data
                    // stays valid after the event is gone and is freed with the page.
                    mime->setParent(&page);
                    mime->setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});
                    auto& target = page.chatWidget();
                    QDragEnterEvent enter(target.rect().center(), Qt::CopyAction, mime,
                                          Qt::LeftButton, Qt::NoModifier);
                    // sendEvent delivers before it returns, so the event can live on the stack. No
                    // drop or leave event follows, which leaves the target as the drag entering it
                    // made it.
                    QApplication::sendEvent(&target, &enter);
                  });
});

// The person behind the chat whose title is a phone number, with a bio, a location, notes and
// reminders, the pointer over the panel.
std::unique_ptr<QWidget> profile(const QString& scratch) {
  // Set inside the callback, which chatPage() runs before it returns, so the capture by reference
  // is still valid then and `shown` can be used below.
  conversation::ParticipantView* shown = nullptr;
  auto scene = chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "+4915112345678",
                        [&](conversation::ChatView& page) {
                          waitFor([&] {
                            shown = page.panel().participantView();
                            return shown && shown->notes();
                          });
                        });
  // chatPage() returns a plain QWidget but builds a ChatsPageScene, which makes this cast valid;
  // the two must change together.
  auto& services = static_cast<ChatsPageScene&>(*scene).conversation();
  const qint64 id = shown->participantId();
  const auto now = QDateTime::currentDateTime();
  QCoro::waitFor(services.participants.updateParticipantSecondaryInfo(
      id, "Met at the Hamburg design week; building a bike shop"));
  // The stored display name is passed back in, so the update keeps it while the location is added.
  QCoro::waitFor(services.participants.updateParticipantPrimaryInfo(
      id, services.participants.participants().value(id)->displayName, std::nullopt,
      {.location = "Hamburg, Germany"}));
  QCoro::waitFor(services.reminders.addReminder(
      {QString::number(id), "Ask about the shop opening", now.addDays(6)}));
  for (const auto* text : {"Prefers calls after 6 pm",
                           "Vegetarian; loves Vietnamese food, above all the noodle bar by the "
                           "harbour. Book it for the next visit"})
    QCoro::waitFor(services.notes.createNote(id, text));
  // One reminder and two notes make the three tiles. The test is for exactly three, so another
  // note or reminder above needs a new number here.
  waitFor([&] { return shown->notes()->tiles().size() == 3; });
  // The panel was already built when the bio was stored, so the field is filled from the
  // repository by hand.
  shown->secondaryInfo()->bioField().setPlainText(
      services.participants.participants().value(id)->bio);
  shown->setHovered(true);
  return scene;
}

const ScreenRegistration participant("participant_profile",
                                     [](const QString& scratch) { return profile(scratch); });

const ScreenRegistration addContact("participant_profile_add_contact", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "+4915112345678",
                  [](conversation::ChatView& page) {
                    // The second wait dereferences the participant view and its primary info
                    // without a check, so both have to exist before addContact() is called.
                    waitFor([&] {
                      auto* shown = page.panel().participantView();
                      return shown && shown->primaryInfo();
                    });
                    page.wm().addContact();
                    waitFor([&] {
                      return page.panel().participantView()->primaryInfo()->isHighlighted();
                    });
                  });
});

const ScreenRegistration callConfirmation("call_confirmation", [](const QString& scratch) {
  return chatPage(scratch, inbox::ChatsTabFilterPersonal{}, "+4915112345678",
                  [](conversation::ChatView& page) {
                    conversation::ParticipantView* shown = nullptr;
                    waitFor([&] {
                      shown = page.panel().participantView();
                      return shown && shown->secondaryInfo();
                    });
                    const auto phones = shown->secondaryInfo()->wm().phoneNumbers();
                    // front() must not be called on an empty list; without a phone number the
                    // profile is pictured with no confirmation opened.
                    if (!phones.isEmpty()) shown->secondaryInfo()->openPhone(phones.front());
                  });
});

}  // namespace
}  // namespace lumra::testing
