// The compose editor's people search at scale: 5,000 people of the directory, each with a name,
// a bio, a phone, an e-mail and two messenger accounts, searched for a common and a rare text,
// against a bare lower-cased `contains` scan of the same fields that builds no suggestion.

#include <benchmark/benchmark.h>

#include "conversation/compose_new_chat/participant_suggestion.h"
#include "core/update_notifier.h"

namespace {

using lumra::core::MessengerId;
using lumra::core::ParticipantEntity;
using lumra::core::UnifiedObjectId;

constexpr int kPeople = 5000;

// An account id of a kind no module registers: enough for the search, which reads its messenger.
class BenchAccountId : public lumra::core::ObjectId<BenchAccountId, qint64> {
 public:
  static constexpr const char* kIdentifier = "bench";
  static constexpr MessengerId kMessengerId = MessengerId::whatsapp;
  static QString nativeToString(qint64 id) { return QString::number(id); }
  static qint64 nativeFromString(const QString& text) { return text.toLongLong(); }
  using ObjectId::ObjectId;
};

const QStringList kFirst = {"Anna", "Ben", "Cleo", "Dan", "Eve", "Felix", "Greta", "Hugo"};
const QStringList kLast = {"Berg", "Ode", "Marsh", "Ruiz", "Lind", "Vogel", "Sato", "Keller"};

lumra::core::UpdateNotifier<qint64, ParticipantEntity>& directory() {
  static auto* people = [] {
    auto* notifier = new lumra::core::UpdateNotifier<qint64, ParticipantEntity>();
    for (int i = 0; i < kPeople; ++i) {
      ParticipantEntity person;
      person.id = i + 1;
      person.displayName = kFirst[i % kFirst.size()] + " " + kLast[(i / 8) % kLast.size()] +
                           " " + QString::number(i);
      person.bio = QStringLiteral("Works on project %1 and likes hiking").arg(i);
      person.phones = {QStringLiteral("+44 20 7946 %1").arg(i, 4, 10, QLatin1Char('0'))};
      person.emails = {QStringLiteral("person%1@example.org").arg(i)};
      person.messengerParticipantIds = {BenchAccountId(2 * i), BenchAccountId(2 * i + 1)};
      notifier->addById(person.id, person);
    }
    return notifier;
  }();
  return *people;
}

const char* kQueries[] = {"an", "7946 4999"};

void BM_KnownSuggestions(benchmark::State& state) {
  const QString query = kQueries[state.range(0)];
  auto& people = directory();
  size_t count = 0;
  for (auto _ : state) {
    auto found = lumra::conversation::knownParticipantSuggestions(
        people.values(), query, MessengerId::whatsapp, {1, 2});
    count = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["suggestions"] = static_cast<double>(count);
}
BENCHMARK(BM_KnownSuggestions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: every searched field lower-cased and searched, nothing else.
void BM_BareLowerCaseScan(benchmark::State& state) {
  const QString query = kQueries[state.range(0)];
  auto& people = directory();
  int found = 0;
  for (auto _ : state) {
    int matches = 0;
    for (const ParticipantEntity& person : people.values()) {
      bool match = person.displayName.toLower().contains(query) ||
                   person.bio.toLower().contains(query);
      for (const auto& phone : person.phones) match = match || phone.toLower().contains(query);
      for (const auto& email : person.emails) match = match || email.toLower().contains(query);
      matches += match;
    }
    benchmark::DoNotOptimize(matches);
    found = matches;
  }
  state.counters["people"] = found;
}
BENCHMARK(BM_BareLowerCaseScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
