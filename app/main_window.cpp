#include "app/main_window.h"

#include <QTimer>
#include <QVBoxLayout>

namespace lumra::app {

MainWindow::MainWindow(platform::WindowChrome& chrome) : _chrome(chrome) {
  setWindowTitle("Lumra");
  resize(kSize);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
  setPalette(palette);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  winId();  // the native window exists from here on
  _chrome.hideTitleBar(*windowHandle());
  _chrome.moveButton(platform::WindowButton::close, {20, 23});
  _chrome.moveButton(platform::WindowButton::minimise, {40, 23});
  _chrome.moveButton(platform::WindowButton::zoom, {60, 23});
}

void MainWindow::setContent(QWidget* content) {
  layout()->addWidget(content);
}

void MainWindow::showWhenReady() {
  QTimer::singleShot(0, this, [this] {
    _chrome.setVisibleOnAllWorkspaces(*windowHandle(), false, false);
    show();
    raise();
    activateWindow();
  });
}

}  // namespace lumra::app
