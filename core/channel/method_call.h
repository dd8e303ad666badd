#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "core/errors.h"

namespace lumra::core {

// One call on a method channel: the method's name and its arguments (maps, lists, strings,
// booleans, numbers or null).
struct MethodCall {
  std::string method;
  nlohmann::json arguments;
};

// The handler answered with an error; the call fails with it on the caller's side.
class MethodChannelError : public Error {
 public:
  MethodChannelError(std::string code, std::string message, nlohmann::json details = nullptr)
      : Error(message.empty() ? code : code + ": " + message),
        _code(std::move(code)),
        _message(std::move(message)),
        _details(std::move(details)) {}

  const std::string& code() const { return _code; }
  const std::string& message() const { return _message; }
  const nlohmann::json& details() const { return _details; }

 private:
  std::string _code;
  std::string _message;
  nlohmann::json _details;
};

// Nobody on the other side handles the channel or the method.
class MethodNotImplementedError : public UnimplementedError {
 public:
  using UnimplementedError::UnimplementedError;
};

// The three possible answers to a call.
struct MethodSuccess {
  nlohmann::json value;
};
struct MethodFailure {
  std::string code;
  std::string message;
  nlohmann::json details;
};
struct MethodNotImplemented {};
using MethodReply = std::variant<MethodSuccess, MethodFailure, MethodNotImplemented>;

// The handler's side of one call. Copies share one answer: the first one given wins and the
// rest are dropped; when the last copy goes away unanswered, the call fails with "NO_ANSWER".
// May be answered from any thread.
class MethodResult {
 public:
  static constexpr char kNoAnswerCode[] = "NO_ANSWER";

  explicit MethodResult(std::function<void(MethodReply)> deliver);

  void success(nlohmann::json value = nullptr) const;
  void error(std::string code, std::string message = {}, nlohmann::json details = nullptr) const;
  void notImplemented() const;
  bool answered() const;

 private:
  class State;
  std::shared_ptr<State> _state;
};

}  // namespace lumra::core
