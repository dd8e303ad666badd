/*
 * Tests how the engine's providers and services are attached to an account as groups, and how the
 * machine's network interfaces become connection kinds. An in-memory account stands in for TDLib:
 * it records the requests sent and gives scripted answers, so the tests can compare both.
 * Connectivity is set by hand for the service tests and read from a made-up folder tree for the
 * sysfs test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

#include "engine_accounts_fixture.h"
#include "testing/in_memory_account/in_memory_account.h"
#include "platform/connectivity/sysfs_connectivity.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "support/test_support.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/accounts/tdlib_services_combine.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using platform::ConnectionKind;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

TEST(TdlibProvidersCombineTest, AFailingProviderIsLoggedAndTheOthersStillAttach) {
  testing::EngineLogCapture log;
  InMemoryAccount account;
  platform::MultimediaVideoThumbnails thumbnails;
  TdlibProvidersCombine providers(thumbnails, {});
  // Attached once already, the messages provider refuses the second attach.
  await(providers.messages.attach(account.toolbox()));
  // Completes without throwing although one attach inside it fails; the failure shows in the
  // captured log instead.
  await(providers.attach(account.toolbox()));

  // A fixed count, to be changed along with the set of providers.
  ASSERT_EQ(providers.all().size(), 20u);
  // The messages provider passes as well, since its first attach still holds.
  for (auto* provider : providers.all())
    EXPECT_TRUE(provider->attached()) << provider->name().toStdString();
  const auto failures = log.lines().filter("Failed to attach");
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].startsWith("TdlibProvidersCombine Failed to attach MessagesProvider"));
  // No authorization update was delivered, so the state is still the initial one.
  EXPECT_EQ(providers.authorizationState.state(), AuthorizationState(AuthorizationStateLoading{}));

  // Authorised work runs for every provider in turn; one failure does not stop the rest.
  account.answer("getScopeNotificationSettings", {{"@type", "scopeNotificationSettings"}});
  await(providers.onAuthorized());
  // The one scripted answer serves whichever scope is asked for, so this provider can finish its
  // load.
  EXPECT_TRUE(providers.scopeNotificationSettings.initialStateFuture().isCompleted());
  await(providers.detach());
  EXPECT_TRUE(log.lines().filter("Failed to detach").isEmpty());
}

TEST(TdlibNetworkTypeServiceTest, ConnectionKindsMapToOneNetworkType) {
  // Wi-Fi wins over mobile, and mobile over other. None wins even beside Wi-Fi, as the last case
  // shows.
  const std::vector<std::pair<QList<ConnectionKind>, std::string>> cases = {
      {{ConnectionKind::wifi, ConnectionKind::mobile}, "networkTypeWiFi"},
      {{ConnectionKind::mobile, ConnectionKind::other}, "networkTypeMobile"},
      {{ConnectionKind::other}, "networkTypeOther"},
      {{ConnectionKind::none}, "networkTypeNone"},
      {{ConnectionKind::none, ConnectionKind::wifi}, "networkTypeNone"},
  };
  for (const auto& [kinds, type] : cases) {
    EXPECT_EQ(TdlibNetworkTypeService::networkTypeFor(kinds), type);
  }
}

TEST(TdlibNetworkTypeServiceTest, SendsTheTypeAtAttachAndAtEachChangeUntilDetach) {
  InMemoryAccount account;
  testing::SetConnectivity connectivity({ConnectionKind::other});
  TdlibServicesCombine services(connectivity);
  await(services.attach(account.toolbox()));
  // The check below runs without turning the event loop, so the request has to be recorded by the
  // time set() returns.
  connectivity.set({ConnectionKind::mobile});
  const auto types = [&] {
    std::vector<std::string> sent;
    // Reads the type of each recorded request, so a request of another kind during attach would
    // also break the comparison.
    for (const auto& request : account.sent()) sent.push_back(request["type"]["@type"]);
    return sent;
  };
  EXPECT_EQ(types(), (std::vector<std::string>{"networkTypeOther", "networkTypeMobile"}));

  await(services.detach());
  connectivity.set({ConnectionKind::wifi});
  // Gives a late request time to appear before the count is checked; without it the test could
  // pass too early.
  testing::pumpEvents(20ms);
  EXPECT_EQ(account.sent().size(), 2u);
}

// Returns void because ASSERT_TRUE needs it; a failed assertion ends this helper but not the
// calling test. Opening for writing empties an existing file, so a second call replaces the state.
void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

TEST(SysfsConnectivityTest, InterfacesThatAreUpGiveTheirKinds) {
  // The tree has one folder per interface. The `wireless` subfolder marks wlan0 as Wi-Fi,
  // DEVTYPE=wwan marks wwan0 as mobile, and eth0 has neither mark and counts as other. The
  // loopback's "unknown" state adds no kind.
  testing::TempDir root;
  writeFile(root.file("lo/operstate"), "unknown\n");
  writeFile(root.file("eth0/operstate"), "down\n");
  writeFile(root.file("wlan0/operstate"), "up\n");
  QDir().mkpath(root.file("wlan0/wireless"));
  writeFile(root.file("wwan0/operstate"), "down\n");
  writeFile(root.file("wwan0/uevent"), "INTERFACE=wwan0\nDEVTYPE=wwan\n");

  platform::SysfsConnectivity connectivity(root.path(), 10ms);
  EXPECT_EQ(connectivity.current(), QList<ConnectionKind>{ConnectionKind::wifi});

  std::vector<QList<ConnectionKind>> changes;
  // Declared after `changes`, so it is destroyed first and ends the connection before the vector
  // is gone.
  QObject context;
  QObject::connect(&connectivity, &platform::Connectivity::changed, &context,
                   [&](const QList<ConnectionKind>& kinds) { changes.push_back(kinds); });
  writeFile(root.file("wwan0/operstate"), "up\n");
  writeFile(root.file("eth0/operstate"), "up\n");
  // Looks at the newest report alone, because files written one after another may be noticed
  // together or in separate steps.
  const auto lastIs = [&](const QList<ConnectionKind>& kinds) {
    return !changes.empty() && changes.back() == kinds;
  };
  // List equality depends on order: Wi-Fi, mobile, other is expected although wwan0 and eth0 came
  // up last.
  waitUntil([&] {
    return lastIs({ConnectionKind::wifi, ConnectionKind::mobile, ConnectionKind::other});
  });

  for (const char* name : {"wlan0", "wwan0", "eth0"}) {
    writeFile(root.file(name + QString("/operstate")), "down\n");
  }
  // With no interface up, the report is a list holding `none`, not an empty list.
  waitUntil([&] { return lastIs({ConnectionKind::none}); });
}

}  // namespace
}  // namespace lumra::telegram
