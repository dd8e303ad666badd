/*
 * Serves the calls of the channel by picking a handler from the method's name. Arguments are read
 * out of JSON first, and missing or mistyped ones are answered before Messages is touched.
 * Reactions and replies then share one path that turns an ActionError into the method's own error
 * code, while the two ways of sending share another that turns a SendOutcome into an answer.
 * Access requests are handed to MessagesAccess along with the result.
 */
#include "plugin/trivane_plugin.h"

#include "plugin/action_errors.h"
#include "plugin/deeplink_service.h"
#include "plugin/emoji_service.h"
#include "plugin/message_sender_servise.h"
#include "plugin/messages_access.h"
#include "plugin/pause.h"
#include "plugin/reply_service.h"

namespace lumra::plugin {

namespace {

using nlohmann::json;

// The text under `key` of a map of arguments; none when either is missing or of another type.
std::optional<QString> textArgument(const json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// All or nothing: ["a", 5] gives none, since one element is not text, while [] gives an empty list
// and so counts as present.
std::optional<QStringList> textListArgument(const json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_array()) return std::nullopt;
  QStringList texts;
  for (const auto& element : *it) {
    if (!element.is_string()) return std::nullopt;
    texts << QString::fromStdString(element.get<std::string>());
  }
  return texts;
}

void missingArguments(const core::MethodResult& result, const std::string& method) {
  result.error("INVALID_ARGUMENTS", "Missing arguments for " + method);
}

// "to" and "with" of a tapback or a reply, or the method's "INVALID_ARGUMENTS" answer.
std::optional<std::pair<QString, QString>> targetAndText(const core::MethodCall& call,
                                                         const core::MethodResult& result) {
  const auto to = textArgument(call.arguments, "to");
  // Looked up only when "to" was found, as one missing argument is enough for the error.
  const auto with = to ? textArgument(call.arguments, "with") : std::nullopt;
  if (!to || !with) {
    missingArguments(result, call.method);
    return std::nullopt;
  }
  return std::pair{*to, *with};
}

// Null once `send` pressed Return. Otherwise nothing went out, which the error tells: a
// held-back Return, no Messages or no message input.
template <typename Send>
void answerSend(const core::MethodResult& result, Send&& send) {
  // Set by `send` or not read at all, because the catch below returns before the switch.
  SendOutcome outcome;
  try {
    outcome = send();
  } catch (const NotFrontmostError& error) {
    return result.error(TrivanePlugin::kNotFrontmost, error.message().toStdString());
  }
  switch (outcome) {
    case SendOutcome::messagesNotRunning:
      return result.error(TrivanePlugin::kMessagesNotRunning, "Messages is not running");
    case SendOutcome::noInput:
      return result.error(TrivanePlugin::kNoInput, "Message input not found");
    case SendOutcome::returnPressed:
      return result.success();
  }
}

}  // namespace

void TrivanePlugin::registerWith(core::PluginRegistrar& registrar) {
  // The handler's copy of the pointer keeps the plug-in alive for as long as the messenger holds
  // the handler. The platform is held by reference and has to outlive both.
  auto plugin = std::make_shared<const TrivanePlugin>(registrar.platform);
  registrar.messenger.setHandler(kChannel,
                                 [plugin](const core::MethodCall& call, core::MethodResult result) {
                                   plugin->handle(call, std::move(result));
                                 });
}

void TrivanePlugin::serveMessageAction(const core::MethodCall& call,
                                       const core::MethodResult& result, MessageAction action,
                                       const char* errorCode, const char* errorPrefix) const {
  const auto arguments = targetAndText(call, result);
  // targetAndText has already answered the error, so answering again here would give one call two
  // answers.
  if (!arguments) return;
  try {
    action(_platform, arguments->first, arguments->second);
  } catch (const ActionError& error) {
    return result.error(errorCode, errorPrefix + error.message().toStdString());
  }
  result.success();
}

// Each branch returns once it has answered or passed the result on, so that notImplemented at the
// end is reached by unknown names alone.
void TrivanePlugin::handle(const core::MethodCall& call, core::MethodResult result) const {
  const auto& method = call.method;
  if (method == "requestAccess") return MessagesAccess::handleRequestAccess(_platform, result);
  if (method == "restoreAccess") return MessagesAccess::handleRestoreAccess(_platform, result);
  if (method == "performEmoji") {
    return serveMessageAction(call, result, EmojiService::permormEmoji, "PERFORM_EMOJI_ERROR",
                              "Failed to perform emoji ");
  }
  if (method == "addReply") {
    return serveMessageAction(call, result, ReplyService::addReply, "ADD_REPLY_ERROR",
                              "Failed to add reply ");
  }
  if (method == "sendMessageInCurrentChat") {
    const auto message = textArgument(call.arguments, "message");
    if (!message) return missingArguments(result, method);
    // Answered null also when it found nothing to send in: only a compose is told apart.
    return answerSend(result, [&] {
      MessageSenderServise::sendMessageInCurrentChat(_platform, message);
      return SendOutcome::returnPressed;
    });
  }
  if (method == "composeChat") {
    const auto buddies = textListArgument(call.arguments, "buddies");
    // Read only when the buddies are valid, so the single test of `message` below covers both
    // arguments and makes `*buddies` valid in the lambda.
    const auto message = buddies ? textArgument(call.arguments, "message") : std::nullopt;
    if (!message) return missingArguments(result, method);
    return answerSend(result, [&] {
      DeeplinkService::openComposeChat(_platform, *buddies, *message);
      // Gives Messages time to show the new conversation. Looking for the input at once could find
      // none, or the one of the chat shown before.
      pause(std::chrono::milliseconds(400));
      // The compose link carries the text; Return sends it.
      return MessageSenderServise::sendMessageInCurrentChat(_platform, std::nullopt);
    });
  }
  result.notImplemented();
}

}  // namespace lumra::plugin
