/*
 * Exercises a keyed store whose entries can be observed one by one, here holding Qt strings. Each
 * test changes its own notifier through the add and delete calls, then compares what listeners
 * recorded or what the live views yield. Deleting empties a key's holder but keeps the key, so
 * listeners and references carry on until data returns.
 */
#include "core/update_notifier.h"

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <ranges>
#include <vector>

#include "core/ids/telegram_object_id.h"
#include "core/ids/temporary_object_id.h"

namespace lumra::core {
namespace {

using Notifier = UpdateNotifier<UnifiedObjectId, QString>;

std::vector<QString> valuesOf(const Notifier& notifier) {
  std::vector<QString> out;
  for (const QString& value : notifier.values()) out.push_back(value);
  return out;
}

TEST(UpdateNotifier, ListenerAttachedBeforeDataExistsSeesItArrive) {
  Notifier notifier;
  const TelegramObjectId dialog(1);
  auto& holder = notifier[dialog];
  EXPECT_FALSE(holder.value());
  std::vector<std::optional<QString>> seen;
  auto sub = holder.listen([&](const std::optional<QString>& v) { seen.push_back(v); });

  // Adding some two thousand keys makes the store grow, yet the reference taken above must stay
  // valid; the address comparison below checks it.
  for (int i = 2; i < 2000; ++i) notifier[TelegramObjectId(i)];  // holders never move
  notifier.addById(TelegramObjectId(1), "hello");                // an equal key built apart
  notifier.addById(dialog, "hello");                             // equal value: no call
  notifier.deleteById(dialog);
  notifier.addById(dialog, "again");

  EXPECT_EQ(&notifier[dialog], &holder);
  // Four changes give three calls: the repeated "hello" is swallowed, the delete arrives as
  // nullopt, and "again" fills the emptied holder.
  EXPECT_EQ(seen, (std::vector<std::optional<QString>>{"hello", std::nullopt, "again"}));
  EXPECT_EQ(notifier.value(dialog), "again");
}

TEST(UpdateNotifier, ValuesAndEntriesFollowKeyInsertionOrder) {
  Notifier notifier;
  const TemporaryObjectId c("c"), a("a"), b("b");
  notifier.addById(c, "C");
  notifier.addById(a, "A");
  notifier.addById(b, "B");
  const auto liveValues = notifier.values();
  notifier.deleteById(a);

  EXPECT_EQ(valuesOf(notifier), (std::vector<QString>{"C", "B"}));
  static_assert(std::forward_iterator<decltype(notifier.values().begin())>);
  const auto count = [&] { return std::ranges::distance(liveValues); };
  EXPECT_EQ(count(), 2);
  notifier.deleteById(c);  // the same view iterated again sees the change
  EXPECT_EQ(count(), 1);
  notifier.addById(c, "C");
  std::vector<std::pair<QString, std::optional<QString>>> entries;
  // The emptied key keeps its entry, so it shows as nullopt in second place, and the re-added "c"
  // returns to first place instead of moving to the end.
  for (const auto& [key, value] : notifier.entries()) entries.emplace_back(key.value(), value);
  EXPECT_EQ(entries,
            (std::vector<std::pair<QString, std::optional<QString>>>{
                {"temporary-c", "C"}, {"temporary-a", std::nullopt}, {"temporary-b", "B"}}));
}

TEST(UpdateNotifier, DeleteAllThenAddSomeLeavesOthersEmptyNotifyingOnce) {
  Notifier notifier;
  const TemporaryObjectId a("a"), b("b"), never("never");
  notifier.addById(a, "A");
  notifier.addById(b, "B");
  std::map<QString, int> calls;
  std::vector<Subscription> subs;
  for (const auto& key : {a, b, never})
    subs.push_back(notifier[key].listen([&, key](const auto&) { ++calls[key.value()]; }));
  // A listener that looks up a new key while every holder is being emptied.
  subs.push_back(notifier[a].listen([&](const auto&) { notifier[TemporaryObjectId("late")]; }));

  notifier.deleteAll();
  notifier.addAllById(std::vector<std::pair<UnifiedObjectId, QString>>{{a, "A2"}});

  EXPECT_EQ(notifier.value(a), "A2");
  EXPECT_FALSE(notifier.value(b));
  // Key "a" is called for the deletion and for "A2", "b" for the deletion alone. "never" was empty
  // throughout, so its listener stays silent.
  EXPECT_EQ(calls, (std::map<QString, int>{{"temporary-a", 2}, {"temporary-b", 1}}));
  EXPECT_EQ(valuesOf(notifier), (std::vector<QString>{"A2"}));
}

}  // namespace
}  // namespace lumra::core
