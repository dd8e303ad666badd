#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::inbox::test {

// An aggregator over one fake module per messenger, in the order given, each reachable in
// `fakes`; the id kinds are known so stored chat ids parse. Not yet initialised: dialogs set on
// a fake's `dialogsOnInit` before `init()` are its first list.
inline std::unique_ptr<core::ChatModulesAggregator> aggregatorOverFakes(
    std::initializer_list<core::MessengerId> messengers,
    std::map<core::MessengerId, lumra::testing::FakeChatModule*>& fakes) {
  std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
  for (const auto messenger : messengers) {
    auto module = std::make_unique<lumra::testing::FakeChatModule>(messenger);
    fakes[messenger] = module.get();
    modules.push_back(std::move(module));
  }
  auto aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
  aggregator->initMappers();
  return aggregator;
}

}  // namespace lumra::inbox::test
