#pragma once

#include <QProcessEnvironment>
#include <chrono>
#include <memory>

#include "platform/process/instance_lock.h"

namespace lumra::app {

// One app per support folder: a second would share its database, its Telegram folder and its
// browser profile with the first, and take over or end the first's browser.

// Set by the app's restart to the id of the process the new one replaces.
inline constexpr char kRestartOfVariable[] = "LUMRA_RESTART_OF";
// How long a restarted app waits for the one it replaces: beyond that one's close bound and its
// scopes' teardown.
inline constexpr std::chrono::seconds kRestartWait{30};

// The support folder, held for this process before anything in it opens; null, once the
// reason is on stderr, while another app runs on it. A start the restart made waits up to
// kRestartWait for the app it replaces to end.
std::unique_ptr<platform::InstanceLock> holdSupportFolder();

// The environment of the restart's new app: this one, naming this process as the replaced one.
QProcessEnvironment restartEnvironment();

}  // namespace lumra::app
