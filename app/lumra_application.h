#pragma once

#include <QApplication>

namespace lumra::app {

// The process's application object: the app's name, theme, catalogue and scrolling, and
// exceptions that escape an event handler reported instead of ending the process.
class LumraApplication final : public QApplication {
 public:
  LumraApplication(int& argc, char** argv);

  // The names the system files the app's preferences and folders under.
  static void nameApplication();

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumra::app
