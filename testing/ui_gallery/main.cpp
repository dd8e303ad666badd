#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "core/ui/theme.h"
#include "gallery.h"

// ui_gallery <out.png>: renders the kit on the app's theme, offscreen, into one picture.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "usage: ui_gallery <out.png>\n";
    return 2;
  }
  QApplication::setPalette(lumra::core::ui::appTheme().palette());
  app.setStyleSheet(lumra::core::ui::appTheme().styleSheet());
  QApplication::setFont(lumra::core::ui::appTheme().typography.font(lumra::core::ui::TextSize::sm));
  QTemporaryDir scratch;
  std::unique_ptr<QWidget> gallery(lumra::testing::buildGallery(scratch.path()));
  gallery->adjustSize();
  gallery->show();
  lumra::testing::stageGallery(gallery.get());
  // Let layouts settle and the short animations (badge fade) finish before the picture.
  int status = 1;
  QTimer::singleShot(200, [&] {
    status = gallery->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    app.quit();
  });
  app.exec();
  return status;
}
