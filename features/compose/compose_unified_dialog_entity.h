#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/chat_model/participant_entity.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/update_notifier.h"
#include "features/compose/compose_entity.h"

namespace lumra::features {

// A compose chat as a row of the chat list: titled "New Message to" its recipients' names and
// typed addresses, kept in step with the chat and with every recipient's record; a group
// while it has two or more known recipients.
class ComposeUnifiedDialogEntity final : public core::UnifiedDialogEntity {
 public:
  using ComposeHolder = core::ValueNotifier<std::optional<ComposeEntity>>;
  using ParticipantsNotifier = core::UpdateNotifier<qint64, core::ParticipantEntity>;

  ComposeUnifiedDialogEntity(ComposeHolder& compose, qint64 composeId,
                             ParticipantsNotifier& participants);
  ~ComposeUnifiedDialogEntity() override;

  // The chat's text; none once the chat is deleted.
  std::optional<QString> draftText() const;
  // Without a time, so the text never moves the chat in the list.
  std::optional<core::DialogDraft> draft() const override;
  // Follows the records of these persons (in order, a person listed twice counted twice).
  void updateParticipants(std::vector<qint64> personIds);
  const std::vector<qint64>& participantIds() const { return _personIds; }

  // Its title is its own: no person or group record is bound.
  QCoro::Task<> loadAdditionalData(QPointer<QObject> view, core::DialogRecords& records) override;
  void dispose() override;

 private:
  void onComposeUpdate();
  void onNotifiersUpdate();

  ComposeHolder& _compose;
  ParticipantsNotifier& _participants;
  std::vector<qint64> _personIds;
  core::Subscription _composeSubscription;
  std::vector<core::Subscription> _personSubscriptions;
};

}  // namespace lumra::features
