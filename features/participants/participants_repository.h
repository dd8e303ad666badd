#pragma once

#include <QtGlobal>

#include "core/chat_model/participant_entity.h"
#include "core/update_notifier.h"

namespace lumra::features {

// The people directory as its readers see it: one observable person per participant id.
class ParticipantsRepository {
 public:
  using ParticipantsNotifier = core::UpdateNotifier<qint64, core::ParticipantEntity>;

  virtual ~ParticipantsRepository() = default;
  virtual ParticipantsNotifier& participants() = 0;
};

}  // namespace lumra::features
