// 500 message rows built, laid out and painted, against 500 plain labels with the same texts:
// what a chat view pays for a screen of rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "conversation/messages/unified_message_widget.h"
#include "core/ui/theme.h"
#include "platform/url_opener/recording_url_opener.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace {

using namespace lumra;

constexpr int kRows = 500;

// Cycles through the five texts, so row 7 gets index 2; `i` must not be negative. The list is
// built once, on the first call.
QString textOf(int i) {
  static const QStringList kTexts = {"See you tomorrow!", "The plan is on example.com/plan",
                                     "Can you send the file?", "Running 5 min late",
                                     "Write to ann@x.io about it"};
  return kTexts[i % kTexts.size()];
}

// Members are initialised in the order they stand: images reads scratch, the aggregator takes
// whatsapp, and services is filled from the members above it. Moving one below its user would have
// it read before it exists.
struct Rows {
  QTemporaryDir scratch;
  core::AppEventsRepository events;
  testing::FakeParticipants people;
  core::FutureNotifier<std::optional<core::UserEntity>> user;
  core::ui::NetworkImageCache images{scratch.path()};
  platform::RecordingUrlOpener opener;
  // Ownership passes to the aggregator through the module list below; this pointer stays for
  // making message ids and must not be deleted.
  testing::FakeChatModule* whatsapp = new testing::FakeChatModule(core::MessengerId::whatsapp);
  std::unique_ptr<core::ChatModulesAggregator> aggregator = [this] {
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.emplace_back(whatsapp);
    return std::make_unique<core::ChatModulesAggregator>(std::move(modules));
  }();
  conversation::MessageRowServices services{.appEvents = events,
                                            .aggregator = *aggregator,
                                            .participants = people,
                                            .user = user,
                                            .images = images,
                                            .urlOpener = opener,
                                            .timePattern = "h:mm AP"};
  conversation::MessagePopoverController popovers;

  Rows() {
    aggregator->initMappers();
    user.setData(core::UserEntity{.id = "me", .displayName = "Ada Lovelace"});
  }
  // The destructor body runs before any member is destroyed, so dispose() still finds events,
  // people and images alive.
  ~Rows() { aggregator->dispose(); }
};

// Lays out and paints the column as a chat view shows it.
void layOutAndPaint(QWidget& column) {
  column.resize(760, column.sizeHint().height());
  // The column is never shown, so the layout is run by hand to place its children before painting.
  column.layout()->activate();
  QImage image(column.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  column.render(&painter);
}

void BM_MessageRows(benchmark::State& state) {
  Rows rows;
  const QDateTime at = QDateTime::currentDateTime();
  for (auto _ : state) {
    // The column owns its layout and rows and dies at the end of each pass, so taking the rows
    // down is timed too.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    for (int i = 0; i < kRows; ++i) {
      // Rows 0, 4, 8 and so on show profile info, 125 of the 500.
      layout->addWidget(new conversation::UnifiedMessageWidget(
          rows.services, rows.popovers,
          conversation::UnifiedMessage{.messageId = rows.whatsapp->id(QString::number(i)),
                                       .sender = core::MessageMyProfileSender{},
                                       .showProfileInfo = i % 4 == 0,
                                       .date = at,
                                       .messageText = textOf(i),
                                       .onReply = [] {}},
          &column));
    }
    layOutAndPaint(column);
  }
  // The rate divides the rows by the measured seconds and the invert flag turns that over: one
  // pass of 500 rows in 0.05 s gives 0.0001 s, or 100 us a row.
  state.counters["us_per_row"] = benchmark::Counter(
      kRows * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MessageRows)->Unit(benchmark::kMillisecond);

void BM_PlainLabels(benchmark::State& state) {
  for (auto _ : state) {
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    for (int i = 0; i < kRows; ++i) {
      auto* label = new QLabel(textOf(i), &column);
      label->setWordWrap(true);
      layout->addWidget(label);
    }
    layOutAndPaint(column);
  }
  state.counters["us_per_row"] = benchmark::Counter(
      kRows * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLabels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when built. A platform already
  // set is kept; unset or empty becomes offscreen, which needs no display.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setPalette(lumra::core::ui::appTheme().palette());
  // QApplication has already taken its own options out of argv, and this takes the benchmark
  // library's; whatever is left ends the run with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
