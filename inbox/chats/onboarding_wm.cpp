/*
 * Runs the onboarding as a loop over the repository: `checkNextStep` asks for the next step and
 * presents it, and once that is closed `_completeStep` stores it and starts the check again. No
 * position is held here, so the repository alone decides what follows. Both ways of presenting a
 * step outlast the call that began them and check `_alive` before they touch the object again.
 */
#include "inbox/chats/onboarding_wm.h"

#include "core/fire_and_forget.h"

namespace lumra::inbox {

using core::OnboardingStep;

OnboardingWm::OnboardingWm(core::OnboardingRepository& repository, OpenQuickSetup openQuickSetup,
                           ShowHint showHint)
    : _repository(repository),
      _openQuickSetup(std::move(openQuickSetup)),
      _showHint(std::move(showHint)) {}

OnboardingWm::Hint OnboardingWm::hintOf(OnboardingStep step) {
  switch (step) {
    case OnboardingStep::welcome:
      return {"Welcome to Lumra!",
              "You can always find the main keyboard shortcuts on the home screen."};
    case OnboardingStep::commandBar:
      return {"Try using shortcuts!",
              "Use Cmd+K to show the Command Bar. Command Bar is used to perform any command "
              "within the app like “New split inbox” or “Send later”"};
    case OnboardingStep::sideBar:
      return {"Try running “Toggle sidebar”",
              "Sidebar can be used to add notes about people you’re talking with or adding "
              "reminders"};
    case OnboardingStep::reminder:
      return {"You can always set a reminder", "Try “Remind me” in the Command Bar"};
    case OnboardingStep::sendLater:
      return {"You can always schedule a message to send later",
              "Try “Send Later”. It will send your message if the other person sends no "
              "response by the scheduled time"};
    // The quick setup is a page of its own and has no texts, so it falls through to the empty
    // hint.
    case OnboardingStep::quickSetup:
      break;
  }
  return {};
}

QCoro::Task<> OnboardingWm::checkNextStep() {
  const auto step = _repository.getNextStep();
  // No step left ends the sequence, as nothing starts another check.
  if (!step) co_return;
  if (*step == OnboardingStep::quickSetup) {
    // Without a quick setup page the hints wait behind it.
    if (!_openQuickSetup) co_return;
    // The page can stay open longer than this object lives. If it does, the step is not completed.
    const std::weak_ptr<const bool> alive = _alive;
    auto quickSetup = _openQuickSetup();
    co_await std::move(quickSetup);
    if (!alive.lock()) co_return;
    _completeStep(OnboardingStep::quickSetup);
    co_return;
  }
  // The toast may close after this object is gone, so its callback holds a weak pointer beside
  // `this` and tests it first. The step is copied, because the local ends with this coroutine.
  _showHint(*step, hintOf(*step), [this, alive = std::weak_ptr<const bool>(_alive), s = *step] {
    if (alive.lock()) _completeStep(s);
  });
}

void OnboardingWm::_completeStep(OnboardingStep step) {
  // Stored before the next check, which could otherwise be given the same step and present it
  // again.
  _repository.setCompleted(step);
  core::fireAndForget(checkNextStep(), "OnboardingWm.checkNextStep");
}

}  // namespace lumra::inbox
