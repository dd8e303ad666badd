#pragma once

#include <QDateTime>
#include <vector>

#include "core/observable.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/participants/participants_repository.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// One messenger of the seed, meeting the app's stores the way a real module does: the person
// behind each personal chat comes from the people directory, and a chat's mute is reported to
// the app's mute settings, which the messenger then follows. Without the stores (a screen shown
// on its own) the module keeps its own mute settings and knows no people.
class SeededChatModule final : public FakeChatModule {
 public:
  SeededChatModule(core::MessengerId messengerId, const SeededModuleServices& services);

  // A chat of the seed, its age counted from `now`.
  void addSeedDialog(const SeedDialog& entry, const QDateTime& now);

  QCoro::Task<> init() override;
  void dispose() override;

 private:
  struct Person {
    core::UnifiedObjectId dialogId;
    core::UnifiedObjectId accountId;
    qint64 participantId;
  };

  // The person of every personal chat, found or created in the people directory.
  QCoro::Task<std::vector<Person>> fetchPeople();
  // The seed's mute goes to the app as the messenger's own; the app's mute comes back into it.
  void keepMuteInStep();

  SeededModuleServices _services;
  std::vector<bool> _seedMuted;
  bool _muteReported = false;
  std::vector<core::Subscription> _muteFollowers;
};

}  // namespace lumra::testing
