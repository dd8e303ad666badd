/*
 * Sets up the frameless main window and its content area. The constructor prepares the look, the
 * quit shortcut and the native window; showing is left to showWhenReady, which ends in
 * bringToFront.
 */
#include "app/main_window.h"

#include <QIcon>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/assets/asset_images.h"

namespace lumra::app {

MainWindow::MainWindow(platform::WindowChrome& chrome) : _chrome(chrome) {
  setWindowTitle("Lumra");
  setWindowIcon(QIcon(QPixmap::fromImage(core::assets::images::lumraIcon.image())));
  setMinimumSize(kMinimumSize);
  resize(kSize);
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  quit->setContext(Qt::ApplicationShortcut);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
  setPalette(palette);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  // Without this call windowHandle() would still be null when it is dereferenced on the next line.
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
  // A zero timer fires only from the event loop, and `this` as its context drops the call if the
  // window is destroyed first.
  QTimer::singleShot(0, this, [this] {
    _chrome.setVisibleOnAllWorkspaces(*windowHandle(), false, false);
    bringToFront();
  });
}

void MainWindow::bringToFront() {
  show();
  raise();
  activateWindow();
}

}  // namespace lumra::app
