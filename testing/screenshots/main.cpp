#include <QApplication>
#include <QCoroTask>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>

#include "core/fire_and_forget.h"
#include "core/ui/theme.h"
#include "screen_registry.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"

namespace lumra::testing {
std::map<QString, ScreenFactory>& screenRegistry() {
  static std::map<QString, ScreenFactory> screens;
  return screens;
}
}  // namespace lumra::testing

namespace {

constexpr int kMaxGrabs = 12;

// One colour all over: the screen drew nothing but its background.
bool isBlank(const QImage& picture) {
  const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = pixels.pixel(0, 0);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x)
      if (line[x] != first) return false;
  }
  return true;
}

}  // namespace

// screenshots <screen> <out.png>: renders one screen by name, offscreen, over seeded fakes.
// screenshots --list: the names it knows.
int main(int argc, char** argv) {
  using lumra::testing::screenRegistry;
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTextStream out(stdout), err(stderr);
  if (argc == 2 && QString::fromLocal8Bit(argv[1]) == "--list") {
    for (const auto& [name, factory] : screenRegistry()) out << name << "\n";
    return 0;
  }
  if (argc != 3) {
    err << "usage: screenshots <screen> <out.png> | screenshots --list\n";
    return 2;
  }
  const auto found = screenRegistry().find(QString::fromLocal8Bit(argv[1]));
  if (found == screenRegistry().end()) {
    err << "unknown screen: " << argv[1] << " (screenshots --list names them)\n";
    return 2;
  }
  const auto& theme = lumra::core::ui::appTheme();
  QApplication::setPalette(theme.palette());
  app.setStyleSheet(theme.styleSheet());
  QApplication::setFont(theme.typography.font(lumra::core::ui::TextSize::sm));
  QApplication::setCursorFlashTime(0);  // a blinking caret would never let the picture settle
  QTemporaryDir scratch;
  std::unique_ptr<QWidget> screen;
  try {
    screen = found->second(scratch.path());
  } catch (const std::exception& e) {
    err << "cannot render " << argv[1] << ": " << e.what() << "\n";
    err.flush();
    // At once: the half-built scene's tasks may still wait on what it holds.
    std::_Exit(4);
  }
  screen->show();
  // Let layouts, queued loads and short animations settle: the picture is taken once two grabs
  // a moment apart agree (content that arrives late, e.g. on a loaded machine, is waited for),
  // or after a few seconds for a screen that never stops moving.
  int status = 1;
  QImage last;
  int grabs = 0;
  QTimer settle;
  settle.setInterval(250);
  QObject::connect(&settle, &QTimer::timeout, [&] {
    QImage picture = screen->grab().toImage();
    const bool settled = picture == last;
    last = std::move(picture);
    if (!settled && ++grabs < kMaxGrabs) return;
    settle.stop();
    status = last.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (status == 0 && isBlank(last)) {
      err << "blank picture: " << argv[1] << " drew nothing but its background\n";
      status = 3;
    }
    screen.reset();
    // The scene's Telegram module leaves its accounts ending, and its other tasks end as their
    // waits fail on later turns: all of them end before the process does.
    QCoro::waitFor(lumra::telegram::TdlibMultiManager::instance().dispose());
    if (const auto left = lumra::core::finishDetachedTasks(std::chrono::seconds(5)))
      err << left << " tasks still running as the screen closes\n";
    app.quit();
  });
  QTimer::singleShot(150, &settle, qOverload<>(&QTimer::start));
  app.exec();
  return status;
}
