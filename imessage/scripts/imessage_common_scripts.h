#pragma once

#include <QString>

namespace lumra::imessage {

// The scripts that start, hide, show and restart the Messages app, and the line that picks
// the account of a service.
struct ImessageCommonScripts {
  // Starts Messages when it is not running and closes its windows.
  static const QString start;
  static const QString close;
  // Shows Messages again, which makes it save what it holds.
  static const QString reopen;
  // Quits Messages, waits 3 s and opens it again.
  static const QString restart;

  // The account of `service` as `targetService`. The service is written as the dictionary's
  // constant, so only iMessage, SMS and RCS are placed; any other fails with
  // "Unsupported service: " and the service.
  static QString buildServiceScript(const QString& service);
};

}  // namespace lumra::imessage
