#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "core/onboarding/onboarding_repository.h"

namespace lumra::inbox {

// The first-run sequence: the quick setup page while it is not completed, then one hint toast
// at a time; closing a toast completes its step, so a later start resumes at the first step
// not completed. GUI thread only.
class OnboardingWm {
 public:
  struct Hint {
    QString title;
    QString text;
  };
  // Shows a hint and calls `onClosed` once when it closes (skipped or timed out).
  using ShowHint =
      std::function<void(core::OnboardingStep step, Hint hint, std::function<void()> onClosed)>;
  // Opens the quick setup page; completes once that page is closed.
  using OpenQuickSetup = std::function<QCoro::Task<>()>;

  OnboardingWm(core::OnboardingRepository& repository, OpenQuickSetup openQuickSetup,
               ShowHint showHint);

  // The texts of a hint step (not of the quick setup).
  static Hint hintOf(core::OnboardingStep step);

  QCoro::Task<> checkNextStep();

 private:
  void _completeStep(core::OnboardingStep step);

  core::OnboardingRepository& _repository;
  OpenQuickSetup _openQuickSetup;
  ShowHint _showHint;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
