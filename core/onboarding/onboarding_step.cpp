/*
 * Gives each onboarding step a fixed text, from which OnboardingRepository builds its settings
 * keys.
 */
#include "core/onboarding/onboarding_step.h"

#include "core/errors.h"

namespace lumra::core {

QString onboardingStepName(OnboardingStep step) {
  switch (step) {
    case OnboardingStep::quickSetup:
      return QStringLiteral("quickSetup");
    case OnboardingStep::welcome:
      return QStringLiteral("welcome");
    case OnboardingStep::commandBar:
      return QStringLiteral("commandBar");
    case OnboardingStep::sideBar:
      return QStringLiteral("sideBar");
    case OnboardingStep::reminder:
      return QStringLiteral("reminder");
    case OnboardingStep::sendLater:
      return QStringLiteral("sendLater");
  }
  // Reached only by a value outside the enum, such as a bad cast; without a default case,
  // compilers can warn about an unnamed step.
  throw RangeError("Invalid OnboardingStep value");
}

}  // namespace lumra::core
