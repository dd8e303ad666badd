/*
 * Covers the dialog entity's date, mute state, equality and notices, the way it swaps its
 * messenger's info for a group or person record when first shown, and the last message preview
 * with its cached span. Scripted records count each look-up and can fail or be held at a gate, so
 * a test can act while a look-up is pending. New info and settings notices are applied later
 * through the event loop, so tests wait for them, or pump events before checking that nothing
 * changed.
 */
#include <gtest/gtest.h>

#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/ids/temporary_object_id.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using lumra::testing::await;
using lumra::testing::pumpEvents;
using lumra::testing::waitUntil;

// Holds a coroutine until opened.
struct Gate {
  // Once completed it stays open, so a coroutine that comes later passes straight through.
  Completer<> opened;
  void open() { opened.complete(); }
};

// Records with scripted answers. The counters tell whether a dialog asked again, and the info
// objects are compared by pointer to see which one a dialog holds.
class ScriptedRecords : public DialogRecords {
 public:
  // Empty means that no person is known for the dialog, which is an answer and not a failure.
  std::optional<qint64> person;
  bool fail = false;
  // While set, a person look-up stops here until the gate opens; null lets it answer at once.
  Gate* gate = nullptr;
  int personLookups = 0;
  int personReads = 0;
  int groupBindings = 0;
  std::shared_ptr<DialogPrimaryInfo> groupInfo =
      std::make_shared<DefaultDialogPrimaryInfo>(QStringLiteral("Book club"), true);
  std::shared_ptr<DialogPrimaryInfo> personInfo =
      std::make_shared<DefaultDialogPrimaryInfo>(QStringLiteral("Anna Berg"), false);

  std::optional<QString> titleUntilLoaded;
  std::shared_ptr<DialogPrimaryInfo> groupDialogInfo(const UnifiedObjectId&,
                                                     std::optional<QString> title) override {
    ++groupBindings;
    titleUntilLoaded = std::move(title);
    return groupInfo;
  }
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(UnifiedObjectId) override {
    // Counted before the gate, so a look-up that is still waiting is included.
    ++personLookups;
    if (gate) {
      co_await gate->opened.wait();
    }
    if (fail) throw Error("People directory unavailable");
    co_return std::optional<qint64>(person);
  }
  std::shared_ptr<DialogPrimaryInfo> personalDialogInfo(qint64) override {
    ++personReads;
    return personInfo;
  }
};

class DialogEntityTest : public ::testing::Test {
 protected:
  std::shared_ptr<UnifiedDialogEntity> makeDialog(DialogType type = DialogType::user,
                                                  bool withDraftNotifier = true) {
    // Dialogs made with the same type get the same field values, which the equality test relies
    // on. The dialog works with the fixture's own settings and drafts holders, so one change there
    // reaches every dialog made.
    auto dialog = std::make_shared<UnifiedDialogEntity>(
        DialogFields{.messengerId = MessengerId::imessage,
                     .id = TemporaryObjectId(QStringLiteral("chat")),
                     .dialogType = type,
                     .primaryInfo = moduleInfo,
                     .unreadCount = 0,
                     .date = ownDate},
        settings, withDraftNotifier ? &drafts : nullptr);
    dialogs.push_back(dialog);
    return dialog;
  }
  ~DialogEntityTest() override {
    // Runs before the fixture's members are destroyed, so the dialogs let go of the holders while
    // those still exist. A test may have disposed its dialog already, so disposing twice has to be
    // harmless.
    for (const auto& dialog : dialogs) dialog->dispose();
  }

  // Taken once per test, so all its dialogs share one date, and a day back, so the drafts below
  // are later than it.
  const QDateTime ownDate = QDateTime::currentDateTime().addDays(-1);
  std::shared_ptr<DialogPrimaryInfo> moduleInfo =
      std::make_shared<DefaultDialogPrimaryInfo>(QStringLiteral("+1 555 0100"), false);
  UnifiedDialogEntity::NotificationSettingsHolder settings;
  UnifiedDialogEntity::DraftHolder drafts;
  std::vector<std::shared_ptr<UnifiedDialogEntity>> dialogs;
  ScriptedRecords records;
  QObject view;
};

TEST_F(DialogEntityTest, DatedDraftGivesTheDialogItsDate) {
  const QDateTime draftTime = ownDate.addSecs(3600);
  const QDateTime nativeTime = ownDate.addSecs(7200);
  struct Case {
    const char* name;
    std::optional<DraftModel> stored;
    std::optional<DialogDraft> native;
    QDateTime expected;
  };
  const UnifiedObjectId id = TemporaryObjectId(QStringLiteral("chat"));
  const std::vector<Case> cases{
      {"no draft", std::nullopt, std::nullopt, ownDate},
      {"stored draft edited later", DraftModel{id, "hi", draftTime}, std::nullopt, draftTime},
      {"stored draft without a date", DraftModel{id, "hi", std::nullopt}, std::nullopt, ownDate},
      {"messenger's draft first", DraftModel{id, "hi", draftTime},
       DialogDraft{"native", nativeTime}, nativeTime},
  };
  for (const auto& c : cases) {
    // A fresh dialog for each case, while the stored draft sits in the shared holder and is
    // replaced each time.
    auto dialog = makeDialog();
    drafts.set(c.stored);
    dialog->setNativeDraft(c.native);
    EXPECT_EQ(dialog->date(), c.expected) << c.name;
  }
}

TEST_F(DialogEntityTest, MuteFollowsTheFlagAndAFutureEnd) {
  const auto now = QDateTime::currentDateTime();
  const UnifiedObjectId id = TemporaryObjectId(QStringLiteral("chat"));
  struct Case {
    std::optional<DialogNotificationSettings> settings;
    bool muted;
  };
  // Muted when the flag is set or the end is still ahead. With an end an hour ago, case 2 is muted
  // by its flag alone, and case 3 without the flag is not.
  const std::vector<Case> cases{
      {std::nullopt, false},
      {DialogNotificationSettings{id, false, now.addSecs(3600)}, true},
      {DialogNotificationSettings{id, true, now.addSecs(-3600)}, true},
      {DialogNotificationSettings{id, false, now.addSecs(-3600)}, false},
      {DialogNotificationSettings{id, true, std::nullopt}, true},
  };
  auto dialog = makeDialog();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    settings.set(cases[i].settings);
    EXPECT_EQ(dialog->isMuted(), cases[i].muted) << "case " << i;
  }
}

TEST_F(DialogEntityTest, EqualityAndHashFollowEveryField) {
  auto a = makeDialog();
  auto b = makeDialog();
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(qHash(*a), qHash(*b));
  // The hash depends on a field that can change, so a dialog used as a key in a hash container
  // must not be updated while it is in there.
  const size_t before = qHash(*a);
  a->updateUnreadCount(3);
  EXPECT_NE(qHash(*a), before);
  EXPECT_FALSE(*a == *b);
}

TEST_F(DialogEntityTest, DraftChangesNotifyAtOnceAndSettingsAfterTheFrame) {
  auto dialog = makeDialog();
  int notices = 0;
  auto sub = dialog->addListener([&] { ++notices; });

  drafts.set(DraftModel{dialog->id(), "typing", std::nullopt});
  EXPECT_EQ(notices, 1);

  settings.set(DialogNotificationSettings{dialog->id(), true});
  // Still 1 right after the change: the settings notice is queued, while the draft notice above
  // came within the set call.
  EXPECT_EQ(notices, 1);
  waitUntil([&] { return notices == 2; });

  settings.set(DialogNotificationSettings{dialog->id(), false});
  // Disposed with a settings notice still queued. Neither that one nor the draft change after it
  // may reach the listener, so the count stays at 2.
  dialog->dispose();
  drafts.set(std::nullopt);
  pumpEvents();
  EXPECT_EQ(notices, 2);
}

TEST_F(DialogEntityTest, ShownTwiceWhileWaitingBindsThePersonOnce) {
  Gate gate;
  records.gate = &gate;
  records.person = 7;
  auto dialog = makeDialog();

  auto first = dialog->onDialogVisible(&view, records);
  // Returns although the gate is closed: a showing during a pending look-up neither starts another
  // nor waits for it.
  await(dialog->onDialogVisible(&view, records));
  EXPECT_EQ(records.personLookups, 1);

  gate.open();
  await(std::move(first));
  waitUntil([&] { return dialog->primaryInfo() == records.personInfo; });
  // Shown again after the binding is done, which must not look the person up a second time.
  await(dialog->onDialogVisible(&view, records));
  EXPECT_EQ(records.personLookups, 1);
}

TEST_F(DialogEntityTest, FailedBindingIsTriedAgainOnTheNextShowing) {
  records.fail = true;
  records.person = 7;
  auto dialog = makeDialog();

  // The look-up throws, but the failure does not come out of the showing; the dialog keeps its
  // info and stays unbound.
  await(dialog->onDialogVisible(&view, records));
  pumpEvents();
  EXPECT_EQ(dialog->primaryInfo(), moduleInfo);

  records.fail = false;
  await(dialog->onDialogVisible(&view, records));
  EXPECT_EQ(records.personLookups, 2);
  waitUntil([&] { return dialog->primaryInfo() == records.personInfo; });
}

TEST_F(DialogEntityTest, UnknownPersonOrGoneViewStillCountsAsBound) {
  // No person is set, so the look-up finds nobody. That completes the binding, and the second
  // showing does not ask again.
  auto unknown = makeDialog();
  await(unknown->onDialogVisible(&view, records));
  await(unknown->onDialogVisible(&view, records));
  EXPECT_EQ(records.personLookups, 1);
  pumpEvents();
  EXPECT_EQ(unknown->primaryInfo(), moduleInfo);

  records.person = 7;
  auto unmounted = makeDialog();
  // Without a view the dialog counts as bound with no look-up at all, so the total stays at the 1
  // from the dialog above, even after a showing with a view.
  await(unmounted->onDialogVisible(nullptr, records));
  await(unmounted->onDialogVisible(&view, records));
  EXPECT_EQ(records.personLookups, 1);
}

// The records may be freed by then (a sign-out), so a late answer must not reach them.
TEST_F(DialogEntityTest, LookUpAnsweringAfterTheDialogOrItsViewWentReadsNoRecords) {
  struct Case {
    const char* name;
    std::function<void(UnifiedDialogEntity&, std::unique_ptr<QObject>&)> leave;
  };
  const Case cases[] = {
      {"disposed", [](UnifiedDialogEntity& dialog, auto&) { dialog.dispose(); }},
      {"view gone", [](UnifiedDialogEntity&, auto& shownIn) { shownIn.reset(); }},
  };
  records.person = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    records.gate = &gate;
    auto shownIn = std::make_unique<QObject>();
    auto dialog = makeDialog();
    auto binding = dialog->onDialogVisible(shownIn.get(), records);
    // The look-up is waiting at the gate here, so its answer comes after the dialog or its view
    // has gone.
    c.leave(*dialog, shownIn);
    gate.open();
    await(std::move(binding));
    pumpEvents();
    // The count is not reset between the cases, so it has to stay 0 through both.
    EXPECT_EQ(records.personReads, 0);
    EXPECT_EQ(dialog->primaryInfo(), moduleInfo);
  }
}

TEST_F(DialogEntityTest, GroupBindsItsRecordAndChannelKeepsItsInfo) {
  auto group = makeDialog(DialogType::group);
  auto channel = makeDialog(DialogType::channel);
  int notices = 0;
  auto sub = group->addListener([&] { ++notices; });

  await(group->onDialogVisible(&view, records));
  await(channel->onDialogVisible(&view, records));
  EXPECT_EQ(group->primaryInfo(), moduleInfo);  // applied after the frame
  waitUntil([&] { return group->primaryInfo() == records.groupInfo; });
  EXPECT_EQ(notices, 1);
  // Both dialogs were shown with the same records, so one group binding and no person look-up mean
  // that the channel asked for nothing.
  EXPECT_EQ(records.groupBindings, 1);
  EXPECT_EQ(records.titleUntilLoaded, "+1 555 0100") << "the messenger's title until loaded";
  EXPECT_EQ(records.personLookups, 0);
  EXPECT_EQ(channel->primaryInfo(), moduleInfo);
}

TEST(LastMessagePreview, BuildsTheSpanOnceAndForgetsItWithANewBuilder) {
  auto preview = std::make_shared<LastMessagePreview>(TemporaryObjectId(QStringLiteral("m1")),
                                                      QDateTime::currentDateTime(), "Hello");
  const ui::ChatsTextStyles styles(ui::appTheme());
  // Static so that the lambda needs no capture: a coroutine lambda's captures live in the lambda
  // object, not in the coroutine. Reset below because a static outlives one run of the test.
  static int builds = 0;
  builds = 0;
  preview->setMessageSpanBuilder([](ui::ChatsTextStyles) -> QCoro::Task<RichTextSpan> {
    ++builds;
    co_return RichTextSpan{"<b>Hello</b>"};
  });
  EXPECT_TRUE(preview->hasSpanBuilder());
  EXPECT_EQ(await(preview->getMessageSpan(styles)).html, "<b>Hello</b>");
  EXPECT_EQ(await(preview->getMessageSpan(styles)).html, "<b>Hello</b>");
  EXPECT_EQ(builds, 1);

  preview->setMessageSpanBuilder([](ui::ChatsTextStyles) -> QCoro::Task<RichTextSpan> {
    co_return RichTextSpan{"<i>Hello</i>"};
  });
  // Setting a builder drops the kept span at once, before anyone asks for a new one.
  EXPECT_FALSE(preview->cachedSpan());
  EXPECT_EQ(await(preview->getMessageSpan(styles)).html, "<i>Hello</i>");
  EXPECT_EQ(preview->cachedSpan()->html, "<i>Hello</i>");
}

TEST(LastMessagePreview, LateSpanOfAReplacedBuilderIsNotKept) {
  auto preview = std::make_shared<LastMessagePreview>(TemporaryObjectId(QStringLiteral("m1")),
                                                      QDateTime::currentDateTime(), "Hello");
  static Gate* gate = nullptr;
  Gate slowBuild;
  gate = &slowBuild;
  preview->setMessageSpanBuilder([](ui::ChatsTextStyles) -> QCoro::Task<RichTextSpan> {
    co_await gate->opened.wait();
    co_return RichTextSpan{"stale"};
  });
  // Starts the first builder, which stops at the gate; it is replaced while its span is still
  // pending.
  auto pending = preview->getMessageSpan(ui::ChatsTextStyles(ui::appTheme()));
  preview->setMessageSpanBuilder(
      [](ui::ChatsTextStyles) -> QCoro::Task<RichTextSpan> { co_return RichTextSpan{"fresh"}; });
  slowBuild.open();
  EXPECT_EQ(await(std::move(pending)).html, "stale");
  // The caller who asked earlier still gets the old span, but keeping it would hand "stale" to
  // later callers in place of the new builder's text.
  EXPECT_FALSE(preview->cachedSpan());
}

}  // namespace
}  // namespace lumra::core
