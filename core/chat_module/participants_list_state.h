#pragma once

#include <QCoroTask>
#include <QtGlobal>
#include <memory>

#include "core/ids/unified_object_id.h"
#include "core/paging_controller.h"

namespace lumra::core {

class MessengerParticipantsRepository;

// The paged participants of one dialog: page keys are offsets (from 0), items are participant
// row ids. Only an empty page ends the list; a failed page becomes the error state.
class ParticipantsListState : public PagingController<int, qint64>,
                              public std::enable_shared_from_this<ParticipantsListState> {
 public:
  ParticipantsListState(UnifiedObjectId dialogId, MessengerParticipantsRepository& repository);

  const UnifiedObjectId& dialogId() const { return _dialogId; }

 private:
  static QCoro::Task<> loadPage(std::weak_ptr<ParticipantsListState> weak, int offset);

  UnifiedObjectId _dialogId;
  MessengerParticipantsRepository& _repository;
};

}  // namespace lumra::core
