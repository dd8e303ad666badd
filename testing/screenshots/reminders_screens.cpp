// The home screen's bell with its reminders panel open over four due reminders.

#include <QNetworkAccessManager>
#include <QTimer>

#include "core/analytics/analytics_repository.h"
#include "core/clock.h"
#include "core/ui/button.h"
#include "inbox/chats/reminders/reminders_button.h"
#include "screen_registry.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {
namespace {

// The scene owns the stores and repositories that the bell works on, and the bell refers to them,
// so the bell has to be the first to go.
class RemindersScene final : public QWidget {
 public:
  RemindersScene() {
    setAutoFillBackground(true);
    resize(520, 460);
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.push_back(std::make_unique<FakeChatModule>(core::MessengerId::telegram));
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));

    const QDateTime now = QDateTime::currentDateTime();
    auto store = std::make_unique<FakeRemindersDs>();
    // Ids count up from 1, as the size is read before the entry is added: the first gets 0 + 1.
    // Each date lies `secondsAgo` before the shared `now`, which makes every reminder already due.
    const auto add = [&](qint64 person, const QString& text, qint64 secondsAgo) {
      store->stored.push_back({.id = static_cast<qint64>(store->stored.size() + 1),
                               .participantId = QString::number(person),
                               .text = text,
                               .date = now.addSecs(-secondsAgo)});
    };
    // The ages are spread over 20 seconds, 40 minutes, 3 days and 9 days, so the panel has to show
    // times of different scale.
    add(1, "Send Anna the signed contract", 20);
    add(2, "Ask Ben whether Friday dinner is still on", 40 * 60);
    add(3, "Follow up on the flat viewing", 3 * 24 * 3600);
    // Person 9 is not among the participants added below, unlike 1 to 3, so this reminder has no
    // name in the directory.
    add(9, "Return the book", 9 * 24 * 3600);
    participants.notifier.addById(1, core::ParticipantEntity{.id = 1, .displayName = "Anna Berg"});
    participants.notifier.addById(2, core::ParticipantEntity{.id = 2, .displayName = "Ben Okafor"});
    participants.notifier.addById(3, core::ParticipantEntity{.id = 3, .displayName = "Chris Lund"});
    // The store is handed over here, so `add`, which writes through `store`, must not be called
    // after this line.
    reminders = std::make_unique<features::RemindersRepository>(analytics, std::move(store), clock);

    bell = new inbox::RemindersButton({*reminders, participants, *aggregator, appEvents}, this);
    bell->move(140, 16);
    // The click waits until the event loop has run for a while, and having the button as context
    // cancels it if the button is deleted first.
    QTimer::singleShot(100, bell->button(), &QAbstractButton::click);
  }

  // Members are destroyed before QWidget deletes its children, so the bell is deleted by hand
  // while the repositories it uses still exist. Only then are those disposed.
  ~RemindersScene() override {
    delete bell;
    reminders->dispose();
    aggregator->dispose();
  }

 private:
  // The logger and the network manager stand before `analytics`, whose initialiser uses both.
  SilentLogger logger;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  core::SystemClock clock;
  core::AppEventsRepository appEvents;
  FakeParticipants participants;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  std::unique_ptr<features::RemindersRepository> reminders;
  inbox::RemindersButton* bell = nullptr;
};

const ScreenRegistration remindersPanel("reminders_panel", [](const QString&) {
  return std::make_unique<RemindersScene>();
});

}  // namespace
}  // namespace lumra::testing
