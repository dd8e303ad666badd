#pragma once

#include <QStringList>

#include "platform/messages_automation/messages_automation.h"

namespace lumra::platform {

// The Linux stand-in: keeps every script and answers as a user who allowed the automation
// (exit code 0) unless told otherwise.
class RecordingMessagesAutomation final : public MessagesAutomation {
 public:
  QCoro::Task<int> runScript(QString script) override;

  const QStringList& scripts() const { return _scripts; }
  int exitCode = 0;
  // Plays a machine without a script runner.
  bool unavailable = false;

 private:
  QStringList _scripts;
};

}  // namespace lumra::platform
