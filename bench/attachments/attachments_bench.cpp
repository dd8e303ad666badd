// A screen of 30 message pictures made from a camera's 4000×3000 JPEG against 30 made from a
// 240-high one: the time the GUI thread spends on them (CPU time of that thread, from building
// the views until all are painted) should hardly differ, since decoding runs on workers straight
// at the display size.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "conversation/attachments/file_image_attachment.h"

namespace {

using namespace lumra;

constexpr int kPictures = 30;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// A photo-like picture: a gradient with fine noise, so the encoder cannot make it trivially small.
QString writeJpeg(const QString& path, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator random(42);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int noise = int(random.bounded(32));
      line[x] = qRgb((x * 255 / size.width() + noise) % 256,
                     (y * 255 / size.height() + noise) % 256, (128 + noise) % 256);
    }
  }
  image.save(path, "JPEG", 90);
  return path;
}

// GUI-thread seconds for `kPictures` views of `path`, built, decoded and painted once.
double screenOfPictures(const QString& path) {
  const double start = threadSeconds();
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  int settled = 0;
  QEventLoop loop;
  for (int i = 0; i < kPictures; ++i) {
    auto* picture = new conversation::FileImageAttachment(path, {}, &host);
    QObject::connect(picture, &conversation::PictureView::settled, &loop, [&] {
      if (++settled == kPictures) loop.quit();
    });
    column->addWidget(picture);
  }
  // Waiting blocks in the event loop's poll: only the thread's own work counts.
  if (settled < kPictures) loop.exec();
  host.resize(host.sizeHint());
  benchmark::DoNotOptimize(host.grab());
  return threadSeconds() - start;
}

void BM_PicturesOnTheGuiThread(benchmark::State& state) {
  QTemporaryDir dir;
  const QString camera = writeJpeg(dir.filePath("camera.jpg"), {4000, 3000});
  const QString small = writeJpeg(dir.filePath("small.jpg"), {320, 240});
  double cameraTotal = 0;
  double smallTotal = 0;
  for (auto _ : state) {
    const double cameraSeconds = screenOfPictures(camera);
    smallTotal += screenOfPictures(small);
    cameraTotal += cameraSeconds;
    state.SetIterationTime(cameraSeconds);
  }
  const double n = double(state.iterations());
  state.counters["camera_ms"] = cameraTotal / n * 1e3;
  state.counters["small_ms"] = smallTotal / n * 1e3;
  state.counters["ratio"] = cameraTotal / smallTotal;
}
BENCHMARK(BM_PicturesOnTheGuiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
