#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace lumra::imessage {

// The native plug-in's operations as the iMessage module uses them. GUI thread only.
class TrivanePlatform {
 public:
  virtual ~TrivanePlatform() = default;

  // The path of "chat.db" in the granted Messages folder: the stored grant, else the one the
  // user gives in the plug-in's panel. Fails when no usable folder comes back.
  virtual QCoro::Task<QString> getMessagesDbPath() = 0;
  // Whether a stored grant can be restored; never shows the panel, never fails.
  virtual QCoro::Task<bool> hasMessagesDbPathAccess() = 0;
  // The actions answer once the plug-in is done; a channel error reaches the caller unchanged.
  virtual QCoro::Task<> performEmoji(QString messageGuid, QString reactionText) = 0;
  virtual QCoro::Task<> addReply(QString messageGuid, QString text) = 0;
  virtual QCoro::Task<> composeChat(QStringList addresses, QString text) = 0;
};

}  // namespace lumra::imessage
