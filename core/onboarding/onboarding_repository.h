#pragma once

#include <optional>

#include "core/onboarding/onboarding_step.h"

class QSettings;

namespace lumra::core {

// One completion flag per onboarding step in the preferences ("onboarding_" + the step's
// name). Flags only ever become true; they outlive sign-outs.
class OnboardingRepository {
 public:
  explicit OnboardingRepository(QSettings& settings) : _settings(settings) {}

  bool isCompleted(OnboardingStep step) const;
  void setCompleted(OnboardingStep step);
  // The first step in order that is not completed; none when all are.
  std::optional<OnboardingStep> getNextStep() const;

  static QString keyOf(OnboardingStep step);

 private:
  QSettings& _settings;
};

}  // namespace lumra::core
