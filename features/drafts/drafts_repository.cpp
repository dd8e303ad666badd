/*
 * Holds the stored drafts in memory and writes changes through to the store, announcing them once
 * memory is up to date. Whether a text is a change, and whether there is anything to delete, is
 * judged by the held value alone, so init has to load the drafts before edits arrive. After each
 * wait a weak token tells whether the repository still exists.
 */
#include "features/drafts/drafts_repository.h"

#include "core/events/app_event.h"

namespace lumra::features {

DraftsRepository::DraftsRepository(core::AppEventsRepository& appEvents,
                                   std::unique_ptr<DraftsDs> ds)
    : _appEvents(appEvents), _ds(std::move(ds)) {}

DraftsRepository::~DraftsRepository() = default;

QCoro::Task<> DraftsRepository::init() {
  const std::weak_ptr<const bool> alive = _alive;
  auto reading = _ds->getDrafts();
  const std::vector<core::DraftModel> drafts = co_await std::move(reading);
  if (alive.expired()) co_return;
  for (const auto& draft : drafts) _drafts.addById(draft.dialogId, draft);
}

QCoro::Task<std::optional<core::DraftModel>> DraftsRepository::getDraft(
    core::UnifiedObjectId dialogId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto reading = _ds->getDraft(dialogId);
  std::optional<core::DraftModel> draft = co_await std::move(reading);
  if (draft && !alive.expired()) _drafts.addById(dialogId, *draft);
  co_return draft;
}

// Empty both without a draft and for a draft without text, so callers need not tell the two apart.
QString DraftsRepository::currentContent(const core::UnifiedObjectId& dialogId) {
  const auto& held = _drafts.value(dialogId);
  return held ? held->content : QString();
}

QCoro::Task<> DraftsRepository::createOrUpdateDraft(core::UnifiedObjectId dialogId, QString text) {
  const QString trimmed = text.trimmed();
  // With "hi" held, typing " hi " changes nothing. An empty text with no draft held also ends
  // here.
  if (trimmed == currentContent(dialogId)) co_return;
  if (trimmed.isEmpty()) {
    // deleteDraft sends the event itself, so none is sent here.
    co_await deleteDraft(dialogId);
    co_return;
  }
  const std::weak_ptr<const bool> alive = _alive;
  auto storing = _ds->createOrUpdateDraft(dialogId, std::move(text));
  co_await std::move(storing);
  if (alive.expired()) co_return;
  // Reads the draft back, since the store sets its change time; memory then holds the record as
  // stored.
  co_await getDraft(dialogId);
  if (!alive.expired()) _appEvents.sendEvent(core::DraftsUpdated());
}

QCoro::Task<> DraftsRepository::deleteDraft(core::UnifiedObjectId dialogId) {
  if (currentContent(dialogId).isEmpty()) co_return;
  const std::weak_ptr<const bool> alive = _alive;
  auto deleting = _ds->deleteDraft(dialogId);
  co_await std::move(deleting);
  if (alive.expired()) co_return;
  // Removed before the event, so a listener that looks up the draft no longer finds it.
  _drafts.deleteById(dialogId);
  _appEvents.sendEvent(core::DraftsUpdated());
}

}  // namespace lumra::features
