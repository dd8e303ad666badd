#pragma once

#include "core/chat_module/chat_module.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::app {

// Stands in for a messenger module that this build does not have yet: it keeps the status
// `none`, offers no repositories and refuses every operation that needs the messenger.
class UnavailableChatModule final : public core::ChatModule<core::UnifiedDialogEntity> {
 public:
  using Module = core::ChatModule<core::UnifiedDialogEntity>;

  explicit UnavailableChatModule(core::MessengerId messengerId) : _messengerId(messengerId) {}

  core::MessengerId messengerId() const override { return _messengerId; }
  core::DialogsRepository<core::UnifiedDialogEntity>* dialogsRepository() const override {
    return nullptr;
  }
  core::MessengerParticipantsRepository* participantsRepository() const override { return nullptr; }
  core::SendLaterRepository* sendLaterRepository() const override { return nullptr; }
  QCoro::Task<> init() override { co_return; }
  void registerMappers() override {}
  QCoro::Task<core::UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                std::vector<core::UnifiedObjectId> participantIds,
                                                QStringList identifiers) override;
  QCoro::Task<bool> userIdentificatorIsValid(QString) override { co_return false; }

 private:
  core::MessengerId _messengerId;
};

// iMessage, WhatsApp and Telegram, in the order the aggregator takes them, until their modules
// join the build.
std::vector<std::unique_ptr<UnavailableChatModule::Module>> unavailableModules();

}  // namespace lumra::app
