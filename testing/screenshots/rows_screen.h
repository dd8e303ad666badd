#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"
#include "platform/url_opener/recording_url_opener.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::testing {

// A card of message rows of a WhatsApp group over a fake module and people held in memory;
// the screens put their rows in `column()`.
class RowsScreen : public QWidget {
 public:
  // `others` join the aggregator beside the WhatsApp module.
  RowsScreen(const QString& scratch, QSize size,
             std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> others = {});
  ~RowsScreen() override;

 protected:
  QVBoxLayout* column() const { return _column; }
  // A person of the group, named `name` in the directory.
  core::MessageSender addPerson(const QString& account, const QString& name);
  // The same person's entry in the directory.
  core::ParticipantEntity addParticipant(const QString& account, const QString& name);
  FakeChatModule& module() { return *_whatsapp; }

  core::AppEventsRepository _events;
  FakeParticipants _people;
  core::FutureNotifier<std::optional<core::UserEntity>> _user;
  core::ui::NetworkImageCache _images;
  platform::RecordingUrlOpener _opener;
  // Owned by the aggregator.
  FakeChatModule* _whatsapp = new FakeChatModule(core::MessengerId::whatsapp);
  std::unique_ptr<core::ChatModulesAggregator> _aggregator;
  std::unique_ptr<conversation::MessageRowServices> _services;
  conversation::MessagePopoverController _popovers;

 private:
  QVBoxLayout* _column;
};

}  // namespace lumra::testing
