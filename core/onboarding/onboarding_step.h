#pragma once

#include <QString>
#include <array>

namespace lumra::core {

// The first-run hints, in the order they are offered.
enum class OnboardingStep { quickSetup, welcome, commandBar, sideBar, reminder, sendLater };

inline constexpr std::array kOnboardingSteps = {
    OnboardingStep::quickSetup, OnboardingStep::welcome,  OnboardingStep::commandBar,
    OnboardingStep::sideBar,    OnboardingStep::reminder, OnboardingStep::sendLater};

// The step's name as written in code ("quickSetup").
QString onboardingStepName(OnboardingStep step);

}  // namespace lumra::core
