/*
 * Loads a dialog's participants page by page: the controller asks for an offset, a coroutine
 * fetches the ids from the repository, and the result comes back as a page, the end of the list or
 * an error.
 */
#include "core/chat_module/participants_list_state.h"

#include <exception>
#include <utility>
#include <vector>

#include "core/chat_module/messenger_participants_repository.h"
#include "core/fire_and_forget.h"

namespace lumra::core {

ParticipantsListState::ParticipantsListState(UnifiedObjectId dialogId,
                                             MessengerParticipantsRepository& repository)
    : PagingController(0), _dialogId(std::move(dialogId)), _repository(repository) {
  setPageLoader([this](const int& offset) {
    // The weak pointer is taken per load, as it is still empty during construction; a state not
    // owned by a shared_ptr would load nothing.
    fireAndForget(loadPage(weak_from_this(), offset), "participants page");
  });
}

QCoro::Task<> ParticipantsListState::loadPage(std::weak_ptr<ParticipantsListState> weak,
                                              int offset) {
  const auto self = weak.lock();
  if (!self) co_return;
  std::vector<qint64> ids;
  std::exception_ptr failure;
  try {
    auto request = self->_repository.getParticipantIds(self->_dialogId, offset);
    ids = co_await request;
  } catch (...) {
    // Kept for later, so that the disposal check below covers failures as well as pages.
    failure = std::current_exception();
  }
  // Disposed by clearData while the page was on its way: nobody shows it any more.
  if (self->isDisposed()) co_return;
  if (failure) {
    self->setError(failure);
  } else if (ids.empty()) {
    self->appendLastPage({});
  } else {
    // Computed before the move empties ids. With 20 ids at offset 0 the next key is 20; 7 more
    // make it 27.
    const int next = offset + static_cast<int>(ids.size());
    self->appendPage(std::move(ids), next);
  }
}

}  // namespace lumra::core
