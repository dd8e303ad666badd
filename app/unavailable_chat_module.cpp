/*
 * Builds placeholder modules for three messengers, whose createChat() fails with an
 * UnimplementedError.
 */
#include "app/unavailable_chat_module.h"

#include "core/chat_model/enums.h"
#include "core/errors.h"

namespace lumra::app {

namespace {

[[noreturn]] core::UnifiedObjectId unavailable() {
  throw core::UnimplementedError("This build has no module for this messenger");
}

}  // namespace

QCoro::Task<core::UnifiedObjectId> UnavailableChatModule::createChat(
    std::optional<QString>, QString, std::vector<core::UnifiedObjectId>, QStringList) {
  // The co_return makes this a coroutine, so the exception is kept in the task and reaches the
  // caller at its co_await, not at the call.
  co_return unavailable();
}

std::vector<std::unique_ptr<UnavailableChatModule::Module>> unavailableModules() {
  std::vector<std::unique_ptr<UnavailableChatModule::Module>> modules;
  for (const auto messenger :
       {core::MessengerId::imessage, core::MessengerId::whatsapp, core::MessengerId::telegram})
    modules.push_back(std::make_unique<UnavailableChatModule>(messenger));
  return modules;
}

}  // namespace lumra::app
