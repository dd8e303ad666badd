/*
 * Builds a small chat list window from data seeded in memory. Dialogs made by four fake messenger
 * modules are given previews, unread counts and drafts, then handed to the controller: the compose
 * draft through one call, the five other chats through another. The model is built on that
 * controller, and the view takes the model together with one tile that is a member of the screen.
 * The constructor does the whole setup, so the window is complete when the factory returns it.
 */
#include <QVBoxLayout>

#include "core/ui/theme.h"
#include "inbox/chats/chats_list_controller.h"
#include "inbox/chats/chats_list_model.h"
#include "inbox/chats/chats_list_view.h"
#include "screen_registry.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::testing {
namespace {

using core::DialogType;
using core::MessengerId;

// The chat list over three seeded modules and one compose draft, with every kind of row:
// a loading title, a muted chat, a draft, a capped unread badge and a selected row.
class ChatsListScreen : public QWidget {
 public:
  ChatsListScreen() {
    setAutoFillBackground(true);
    resize(320, 640);
    const QDateTime now = QDateTime::currentDateTime();
    // Takes an age in minutes and counts back from one shared `now`: 60 * 24 * 3 is 4,320 minutes,
    // or three days. The ages stay the same between runs, while the dates behind them follow the
    // clock.
    const auto preview = [&](FakeChatModule& module, const QString& text, int minutesAgo) {
      return std::make_shared<core::LastMessagePreview>(module.id("m"),
                                                        now.addSecs(-60 * minutesAgo), text);
    };

    auto anna = telegram.makeDialog("anna", "Anna Berg");
    anna->setLastMessagePreview(
        preview(telegram, "Are we still on for Friday? I booked the table at eight.", 3));
    anna->setUnreadCount(2);

    auto team = whatsapp.makeDialog("team", "Design team", DialogType::group);
    team->setLastMessagePreview(
        preview(whatsapp, "Lena: new mock-ups are in the shared folder", 25));
    team->setUnreadCount(128);

    auto muted = imessage.makeDialog("mom", "Mom");
    muted->setLastMessagePreview(preview(imessage, "Call me when you land", 60 * 30));
    // Muting is kept in the module's notification settings under the dialog's id, not on the
    // dialog, so both ids must match.
    imessage.notificationSettings().addById(
        muted->id(), core::DialogNotificationSettings{.dialogId = muted->id(), .muted = true});

    auto drafted = telegram.makeDialog("olaf", "Olaf Nilsen");
    drafted->setLastMessagePreview(preview(telegram, "Thanks!", 60 * 24 * 3));
    drafted->setNativeDraft(core::DialogDraft{.text = "Sure, I can send the contract tomorrow"});

    auto loading = whatsapp.makeDialog("unknown", std::nullopt);
    loading->setLastMessagePreview(preview(whatsapp, "Photo", 60 * 24 * 12));

    auto compose = unknown.makeDialog("1", "New Message to Anna Berg");
    compose->setNativeDraft(core::DialogDraft{.text = "Hi Anna, quick question about"});

    controller.updateComposeDialogs({compose});
    controller.updateDialogs({anna, team, muted, drafted, loading});
    selected = team.get();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Selection is tested by address, so `selected` must point at the same entity that went into
    // the controller; an equal copy would not match.
    layout->addWidget(new inbox::ChatsListView(
        model, tile,
        {.isSelected = [this](const core::UnifiedDialogEntity& d) { return &d == selected; }}, {},
        this));
  }

 private:
  FakeChatModule telegram{MessengerId::telegram};
  FakeChatModule whatsapp{MessengerId::whatsapp};
  FakeChatModule imessage{MessengerId::imessage};
  FakeChatModule unknown{MessengerId::unknown};
  inbox::ChatsListController controller{[](const auto&) { return true; },
                                        [](const auto&) { return true; }};
  // Takes the controller at construction, so it must stay declared after it.
  inbox::ChatsListModel model{controller};
  inbox::DialogTile tile{core::ui::ChatsTextStyles(core::ui::appTheme()),
                         core::DatePatterns::system()};
  const core::UnifiedDialogEntity* selected = nullptr;
};

const ScreenRegistration chatsList("chats_list", [](const QString&) {
  return std::make_unique<ChatsListScreen>();
});

}  // namespace
}  // namespace lumra::testing
