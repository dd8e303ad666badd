#include "app/root_dependency.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/scope/base_dependency.h"
#include "core/scope/dependency_widget.h"
#include "core/scope/env_file.h"
#include "core/scope/global_dependency.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;
using core::ChatMarkedAsDoneReason;
using core::MessengerId;
using testing::FakeChatModule;
using testing::waitUntil;

// Ready base and global scopes with a signed-in scope below them over three fake modules.
class RootDependencyTest : public ::testing::Test {
 protected:
  RootDependencyTest() {
    qputenv("XDG_DATA_HOME", _dir.file("data").toUtf8());
    qputenv(core::EnvFile::kPathVariable, _dir.file(".env").toUtf8());
    QFile env(_dir.file(".env"));
    env.open(QIODevice::WriteOnly);
    env.write("SECURE_STORAGE_PASSWORD=dev\nAPI_URL=http://127.0.0.1:1\n");
    env.close();
    _tree = std::make_unique<core::AsyncDependencyWidget<core::BaseDependency>>(
        [] { return std::make_unique<core::BaseDependency>(); },
        [this](QWidget* parent) {
          return new core::AsyncDependencyWidget<core::GlobalDependency>(
              [] { return std::make_unique<core::GlobalDependency>(); },
              [this](QWidget* parent) {
                return _rootWidget = new core::DependencyWidget<RootDependency>(
                           [this] { return std::make_unique<RootDependency>(fakeModules()); }, {},
                           parent);
              },
              parent);
        });
    waitUntil([&] { return _rootWidget != nullptr; });
  }
  ~RootDependencyTest() override {
    _tree.reset();
    qunsetenv("XDG_DATA_HOME");
    qunsetenv(core::EnvFile::kPathVariable);
  }

  RootDependency::ModulesFactory fakeModules() {
    return [this](RootDependency&) {
      RootDependency::Modules modules;
      for (const auto messenger :
           {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram}) {
        auto module = std::make_unique<FakeChatModule>(messenger);
        fakes.push_back(module.get());
        modules.push_back(std::move(module));
      }
      return modules;
    };
  }

  testing::TempDir _dir;
  std::unique_ptr<core::AsyncDependencyWidget<core::BaseDependency>> _tree;
  core::DependencyWidget<RootDependency>* _rootWidget = nullptr;
  std::vector<FakeChatModule*> fakes;
};

TEST_F(RootDependencyTest, IsBuiltOnFirstReadAndStartsTheModulesInOrder) {
  EXPECT_FALSE(_rootWidget->hasScope());
  auto& scope = root(_rootWidget);
  ASSERT_EQ(fakes.size(), 3u);
  EXPECT_EQ(&scope.chatModulesAggregator->getModule(), fakes[0]);
  waitUntil([&] { return fakes[2]->dialogs() != nullptr; });
  EXPECT_EQ(scope.chatModulesAggregator->getMessengerIdsFromActiveModules(),
            (std::vector<MessengerId>{MessengerId::imessage, MessengerId::whatsapp,
                                      MessengerId::telegram}));
}

TEST_F(RootDependencyTest, AChatMarkedDoneIsAnnouncedOnceWithItsReason) {
  auto& scope = root(_rootWidget);
  auto& aggregator = *scope.chatModulesAggregator;
  waitUntil([&] { return fakes[2]->dialogs() != nullptr; });
  const auto dialog = fakes[2]->makeDialog("c", "c");
  fakes[2]->dialogs()->setDialogs({dialog});

  std::vector<ChatMarkedAsDoneReason> announced;
  auto subscription = core::base(_rootWidget)
                          .appEvents()
                          .eventsStream()
                          .listen([&](const core::AppEventPtr& event) {
                            if (auto* done = dynamic_cast<const core::ChatMarkedDone*>(event.get()))
                              announced.push_back(done->reason);
                          });
  testing::await(
      aggregator.markDialogRead(dialog->id(), ChatMarkedAsDoneReason::readAutomatically));
  waitUntil([&] { return !announced.empty(); });
  testing::pumpEvents(20ms);
  EXPECT_EQ(announced, (std::vector{ChatMarkedAsDoneReason::readAutomatically}));
}

}  // namespace
}  // namespace lumra::app
