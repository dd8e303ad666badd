#pragma once

#include <QDateTime>
#include <vector>

#include "core/observable.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/participants/participants_repository.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/seeded_modules/seeded_modules.h"

namespace lumra::testing {

// One messenger of the seed, meeting the app's stores the way a real module does: group chats
// take their names from the groups store, iMessage and WhatsApp schedule into the local
// send-later store, the people of the chats come from the people directory, and a chat's mute
// is reported to the app's mute settings, which the messenger then follows. Without a store (a
// screen shown on its own) the module keeps its own scheduled messages and mute settings and
// knows no people.
class SeededChatModule : public FakeChatModule {
 public:
  SeededChatModule(core::MessengerId messengerId, const SeededModuleServices& services);

  // Room for `count` chats of the seed: the inbox bench seeds thousands.
  void reserveSeed(std::size_t count);
  // A chat of the seed with its scheduled messages, its ages counted from `now`.
  void addSeedDialog(const SeedDialog& entry, const QDateTime& now);

  QCoro::Task<> init() override;
  void dispose() override;
  // iMessage takes any phone number or e-mail address, as the Messages app does.
  QCoro::Task<bool> userIdentificatorIsValid(QString identifier) override;

 private:
  DialogPtr groupDialog(const SeedDialog& entry);
  // The people of the seeded chats, found or added in the directory and named in `repository`
  // as the module's: the partner of each personal chat and a few members of each group.
  QCoro::Task<> seedPeople(FakeParticipantsRepository& repository);
  // The seed's mute goes to the app as the messenger's own; the app's mute comes back into it.
  void keepMuteInStep();

  // What the module still reads of a chat of the seed after adding it.
  struct SeededChat {
    QString id;
    QString title;
    bool group = false;
    bool muted = false;
  };

  SeededModuleServices _services;
  // The chats added, in the order of `dialogsOnInit`.
  std::vector<SeededChat> _seed;
  bool _muteReported = false;
  std::vector<core::Subscription> _muteFollowers;
};

}  // namespace lumra::testing
