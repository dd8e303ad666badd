#pragma once

#include <QString>

#include "core/channel/channel_messenger.h"
#include "imessage/platform_interfaces/method_channel_trivane.h"
#include "testing/simulated_messages/simulated_plugin_platform.h"

namespace lumra::testing {

// The plug-in as the iMessage module reaches it, driving the simulated Messages app over the
// Messages folder `root`/Library/Messages, on a channel of its own: the plug-in of this machine
// finds no Messages app. The folder panel grants that folder.
class SimulatedMessagesTrivane final : public imessage::TrivanePlatform {
 public:
  explicit SimulatedMessagesTrivane(const QString& root);

  QCoro::Task<QString> getMessagesDbPath() override { return _client.getMessagesDbPath(); }
  QCoro::Task<bool> hasMessagesDbPathAccess() override { return _client.hasMessagesDbPathAccess(); }
  QCoro::Task<> performEmoji(QString messageGuid, QString reactionText) override {
    return _client.performEmoji(std::move(messageGuid), std::move(reactionText));
  }
  QCoro::Task<> addReply(QString messageGuid, QString text) override {
    return _client.addReply(std::move(messageGuid), std::move(text));
  }
  QCoro::Task<> composeChat(QStringList addresses, QString text) override {
    return _client.composeChat(std::move(addresses), std::move(text));
  }

 private:
  SimulatedPluginPlatform _simulated;
  core::ChannelMessenger _channels;
  imessage::MethodChannelTrivane _client{_channels};
};

}  // namespace lumra::testing
