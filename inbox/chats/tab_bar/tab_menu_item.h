#pragma once

#include <QAbstractButton>
#include <functional>
#include <optional>

#include "core/observable.h"
#include "inbox/chats/chats_tab_filter.h"

namespace lumra::inbox {

// The number a tab shows: none for 0 or no count, else the plain number, uncapped.
QString tabCounterText(const std::optional<int>& counter);

// One tab of the chats page's tab bar: its filter's label and its unread counter, muted unless
// selected; a click selects it. Repaints when its counter changes.
class TabMenuItem : public QAbstractButton {
  Q_OBJECT
 public:
  using Counter = core::ValueNotifier<std::optional<int>>;

  TabMenuItem(Counter& counter, ChatsTabFilter filter, bool selected,
              std::function<void(const ChatsTabFilter&)> select, QWidget* parent = nullptr);

  const ChatsTabFilter& filter() const { return _filter; }
  bool selected() const { return _selected; }
  void setSelected(bool selected);
  // The label text; empty for a messenger tab, whose label is the messenger's mark.
  QString labelText() const;
  QString counterText() const { return tabCounterText(_counter.value()); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Counter& _counter;
  ChatsTabFilter _filter;
  bool _selected;
  bool _hovered = false;
  core::Subscription _counterSubscription;
};

// The tab of a built-in filter ("Important", "Individual", "Groups") or of one messenger.
class ChatTabFilterMenuItem final : public TabMenuItem {
  Q_OBJECT
 public:
  using TabMenuItem::TabMenuItem;
};

}  // namespace lumra::inbox
