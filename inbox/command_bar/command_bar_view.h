#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "inbox/command_bar/command_bar_view_wm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;

namespace lumra::inbox {

class CommandBarListModel;
class WrappingRowLayout;

// The palette as a full-screen dialog: a dimmed backdrop and a centred card with the badges of
// the chosen values, the text input (with the side choice when the step has one) and the list
// of commands or suggestions. Closes on completion, Esc, ⌘K, a click outside the card or "/".
class CommandBarView final : public QWidget {
 public:
  static constexpr int kMargin = 48;
  static constexpr QSize kMaxCardSize{700, 380};

  // `close` takes the palette off the screen; it is called after the current event.
  CommandBarView(CommandBarRepository& commandBarRepository, core::AppEventsRepository& appEvents,
                 core::AnalyticsRepository& analytics, std::function<void()> close,
                 BarCommand* initialCommand = nullptr, QWidget* parent = nullptr);
  ~CommandBarView() override;

  CommandBarViewWm& wm() { return *_wm; }
  QLineEdit* input() const { return _input; }
  QListView* list() const { return _list; }
  QComboBox* sideChoice() const { return _sideChoice; }
  // Still the dialog shown: no other route has taken its place.
  bool isOpen() const;
  // The badges shown, in order.
  QStringList badgeTitles() const;
  // The text shown instead of the list, when a step failed to load.
  QString errorText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool handleKey(QKeyEvent& event);
  void refreshStep();
  void refreshSuggestionsState();
  void refreshPointer(bool enabled);
  void reportVisibility();
  void layoutCard();

  std::function<void()> _close;
  std::unique_ptr<CommandBarViewWm> _wm;
  QWidget* _card;
  QWidget* _badges;
  WrappingRowLayout* _badgesLayout;
  QLineEdit* _input;
  QComboBox* _sideChoice;
  QListView* _list;
  QWidget* _progress;
  QLabel* _error;
  CommandBarListModel* _model;
  std::vector<core::Subscription> _subscriptions;
  core::Subscription _suggestions;
  bool _closing = false;
};

}  // namespace lumra::inbox
