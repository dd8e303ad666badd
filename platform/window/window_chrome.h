#pragma once

#include <QPoint>
#include <QString>
#include <QWindow>
#include <memory>
#include <vector>

namespace lumra::platform {

enum class WindowButton { close, minimise, zoom };

// The main window's frame: the hidden title bar, the window buttons placed by the app, and
// whether the window follows the user across workspaces.
class WindowChrome {
 public:
  virtual ~WindowChrome() = default;

  virtual void hideTitleBar(QWindow& window) = 0;
  // Moves a window button to `offset` from the window's top-left corner.
  virtual void moveButton(WindowButton button, QPoint offset) = 0;
  virtual void setVisibleOnAllWorkspaces(QWindow& window, bool visible,
                                         bool visibleOnFullScreen) = 0;

  // The platform's chrome.
  static std::unique_ptr<WindowChrome> create();
};

// This platform keeps the system frame and its own buttons; the requests are recorded so the
// app's choices can be checked.
class RecordedWindowChrome final : public WindowChrome {
 public:
  struct Call {
    QString what;
    QPoint offset;
    bool operator==(const Call&) const = default;
  };

  void hideTitleBar(QWindow& window) override;
  void moveButton(WindowButton button, QPoint offset) override;
  void setVisibleOnAllWorkspaces(QWindow& window, bool visible, bool visibleOnFullScreen) override;

  const std::vector<Call>& calls() const { return _calls; }

 private:
  std::vector<Call> _calls;
};

}  // namespace lumra::platform
