/*
 * Keeps onboarding progress as one boolean per step in the settings; the next step is worked out
 * from them on each call.
 */
#include "core/onboarding/onboarding_repository.h"

#include <QSettings>

namespace lumra::core {

QString OnboardingRepository::keyOf(OnboardingStep step) {
  // Stored across runs: a changed prefix or step name makes completed steps pending again.
  return "onboarding_" + onboardingStepName(step);
}

bool OnboardingRepository::isCompleted(OnboardingStep step) const {
  return _settings.value(keyOf(step), false).toBool();
}

void OnboardingRepository::setCompleted(OnboardingStep step) {
  _settings.setValue(keyOf(step), true);
}

std::optional<OnboardingStep> OnboardingRepository::getNextStep() const {
  for (const auto step : kOnboardingSteps)
    if (!isCompleted(step)) return step;
  return std::nullopt;
}

}  // namespace lumra::core
