#pragma once

#include "core/channel/channel_plugin.h"

namespace lumra::plugin {

// The plug-in behind the channel "trivane": Messages folder access and the actions that drive
// the Messages app. Holds nothing but the platform it was registered with; every call is
// served synchronously on the GUI thread, its pauses included, except "requestAccess", which
// answers when its panel closes.
class TrivanePlugin {
 public:
  static constexpr char kChannel[] = "trivane";
  // The error of "sendMessageInCurrentChat" and "composeChat" whose Return was held back because
  // another app was frontmost; the text was taken out of the input again.
  static constexpr char kNotFrontmost[] = "NOT_FRONTMOST";
  // The errors of "composeChat" that pressed no Return, so that nothing went out: Messages was
  // not running, or showed no message input. Its null answer means that Return went.
  static constexpr char kMessagesNotRunning[] = "MESSAGES_NOT_RUNNING";
  static constexpr char kNoInput[] = "NO_INPUT";

  explicit TrivanePlugin(const platform::PluginPlatform& platform) : _platform(platform) {}

  // Puts one plug-in on the registrar's messenger, as the channel's handler.
  static void registerWith(core::PluginRegistrar& registrar);

  void handle(const core::MethodCall& call, core::MethodResult result) const;

 private:
  using MessageAction = void (*)(const platform::PluginPlatform&, const QString& to,
                                 const QString& with);
  // A tapback or a reply: "to" and "with", then `action`, whose failure is answered with
  // `errorCode` and the failure's message after `errorPrefix`.
  void serveMessageAction(const core::MethodCall& call, const core::MethodResult& result,
                          MessageAction action, const char* errorCode,
                          const char* errorPrefix) const;

  const platform::PluginPlatform& _platform;
};

}  // namespace lumra::plugin
