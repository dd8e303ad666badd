#pragma once

#include <QString>
#include <stdexcept>

namespace lumra::plugin {

// A failure of the plug-in's actions; the dispatcher turns it into the channel's error answer.
class ActionError : public std::runtime_error {
 public:
  explicit ActionError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// The tapback's failure.
class EmojiError : public ActionError {
 public:
  using ActionError::ActionError;
};

// A key held back because another app was frontmost: it would have landed there.
class NotFrontmostError : public ActionError {
 public:
  NotFrontmostError() : ActionError(QStringLiteral("Messages was not frontmost")) {}
};

}  // namespace lumra::plugin
