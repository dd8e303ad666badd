// Typing 1,000 characters, a third of the words misspelt, into the message input's field at a
// fast typist's pace, with Hunspell: the longest time the GUI thread is busy at once, with every
// spelling switch on against all of them off, and against a plain text box.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "conversation/text_fields/autocorrect_text_field.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "platform/spell_checker/hunspell_spell_checker.h"

namespace {

using namespace lumra;
using Switches = conversation::AutocorrectTextField::Switches;

constexpr int kCharacters = 1000;
// Between two keys: a fast typist's 100 words a minute.
constexpr int kKeyIntervalMs = 12;

QString typedText() {
  static const QStringList kRight = {"would",  "meeting", "tomorrow", "morning", "great",
                                     "thanks", "send",    "the",      "file",    "later"};
  static const QStringList kWrong = {"teh", "recieve", "wierd", "tommorow", "definately"};
  QString text;
  for (int i = 0; text.size() < kCharacters; ++i)
    text += (i % 3 == 2 ? kWrong[i % kWrong.size()] : kRight[i % kRight.size()]) + ' ';
  return text.left(kCharacters);
}

// Types the text into `editor` from a timer, one key per interval, while a 1 ms heartbeat
// measures the GUI thread: the longest gap between two beats, less the beat, is the longest
// stall, key handling included.
struct Stalls {
  qint64 longest = 0;
  qint64 p99 = 0;
};

Stalls typeAll(QPlainTextEdit& editor) {
  const auto text = typedText();
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 lastBeat = 0;
  std::vector<qint64> gaps;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const auto now = clock.nsecsElapsed() / 1000;
    gaps.push_back(qMax<qint64>(0, now - lastBeat - 1000));
    lastBeat = now;
  });
  int next = 0;
  QTimer keys;
  keys.setTimerType(Qt::PreciseTimer);
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (next == text.size()) {
      loop.quit();
      return;
    }
    QTest::keyClick(&editor, text[next++].toLatin1());
  });
  heartbeat.start(1);
  keys.start(kKeyIntervalMs);
  lastBeat = clock.nsecsElapsed() / 1000;
  loop.exec();
  std::sort(gaps.begin(), gaps.end());
  return {gaps.back(), gaps[gaps.size() * 99 / 100]};
}

platform::HunspellSpellChecker& checker() {
  static platform::HunspellSpellChecker instance;
  return instance;
}

void report(benchmark::State& state, Stalls stalls) {
  state.counters["longest_stall_us"] = benchmark::Counter(static_cast<double>(stalls.longest));
  state.counters["p99_stall_us"] = benchmark::Counter(static_cast<double>(stalls.p99));
}

void BM_TypingIntoAPlainBox(benchmark::State& state) {
  for (auto _ : state) {
    QPlainTextEdit editor;
    editor.resize(480, 400);
    editor.show();
    editor.setFocus();
    report(state, typeAll(editor));
  }
}

void typeIntoField(benchmark::State& state, Switches switches) {
  conversation::MacSpellCheckService service(checker());
  for (auto _ : state) {
    conversation::AutocorrectTextField field(service, {.font = QFont(), .switches = switches});
    field.resize(480, 400);
    field.show();
    field.editor().setFocus();
    report(state, typeAll(field.editor()));
  }
}

void BM_TypingWithSpellingOff(benchmark::State& state) {
  typeIntoField(state, {false, false, false});
}

void BM_TypingWithSpellingOn(benchmark::State& state) {
  typeIntoField(state, {});
}

BENCHMARK(BM_TypingIntoAPlainBox)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingWithSpellingOff)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingWithSpellingOn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
