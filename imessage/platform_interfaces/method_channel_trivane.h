#pragma once

#include "core/channel/method_channel.h"
#include "imessage/platform_interfaces/trivane_platform.h"

namespace lumra::imessage {

// The plug-in reached through the method channel "trivane".
class MethodChannelTrivane final : public TrivanePlatform {
 public:
  static constexpr char kChannel[] = "trivane";

  explicit MethodChannelTrivane(core::ChannelMessenger& messenger)
      : _channel(kChannel, messenger) {}

  QCoro::Task<QString> getMessagesDbPath() override;
  QCoro::Task<bool> hasMessagesDbPathAccess() override;
  QCoro::Task<> performEmoji(QString messageGuid, QString reactionText) override;
  QCoro::Task<> addReply(QString messageGuid, QString text) override;
  QCoro::Task<> composeChat(QStringList addresses, QString text) override;

 private:
  // The granted folder, or none; whatever fails counts as none.
  QCoro::Task<std::optional<QString>> restoreAccess();
  QCoro::Task<QString> messagesDbPath();

  core::MethodChannel _channel;
};

}  // namespace lumra::imessage
