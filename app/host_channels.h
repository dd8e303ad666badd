#pragma once

#include "core/channel/channel_messenger.h"

namespace lumra::app {

// The host application's side of the app's channels: "restart" starts a new copy of the
// program with the same arguments, then quits this one.
void registerHostChannels(core::ChannelMessenger& channels);

}  // namespace lumra::app
