/*
 * Turns suggestion requests and responses into JSON and reads responses back. The response's two
 * conversions mirror each other, so an answer written out with toJson() can be read again with
 * fromJson().
 */
#include "features/chat_suggestions/chat_suggestion_models.h"

#include "core/json_support.h"

namespace lumra::features {

using nlohmann::json;

nlohmann::json ChatSuggestionsRequest::toJson() const {
  // Made an array from the start, so a request without messages gives [] and not null.
  json list = json::array();
  for (const auto& message : messages) {
    list.push_back({{"userId", message.userId},
                    {"userName", message.userName},
                    {"messageText", message.messageText},
                    {"messageDate", message.messageDate.toString(Qt::ISODateWithMs)},
                    {"isFromAuthor", message.isFromAuthor}});
  }
  return {{"chatType", chatType == ChatType::group ? "group" : "personal"}, {"messages", list}};
}

nlohmann::json ChatSuggestionsResponse::toJson() const {
  json list = json::array();
  for (const auto& suggestion : suggestions)
    list.push_back({{"messageText", suggestion.messageText}});
  return {{"suggestions", list}};
}

ChatSuggestionsResponse ChatSuggestionsResponse::fromJson(const nlohmann::json& json) {
  const auto& list = core::requiredField(json, "suggestions");
  // Without this check the loop would take null for an empty list and walk an object's values as
  // if they were items.
  if (!list.is_array()) throw core::TypeError("Expected a list of suggestions");
  ChatSuggestionsResponse response;
  for (const auto& item : list)
    response.suggestions.push_back({core::requiredField(item, "messageText").get<QString>()});
  return response;
}

}  // namespace lumra::features
