#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "core/assets/svg_pixmap_cache.h"
#include "core/observable.h"
#include "inbox/chats/chats_read_filter_tab_type.h"

namespace lumra::inbox {

// The read-filter switch: "All" or "Unread" with its mail icon, lit while the unread filter is
// on; a click toggles it.
class UnreadFilterTab final : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 20;

  UnreadFilterTab(core::ValueNotifier<ChatsReadFilterTabType>& readFilter,
                  std::function<void()> toggle, QWidget* parent = nullptr);

  QString label() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  core::ValueNotifier<ChatsReadFilterTabType>& _readFilter;
  bool _hovered = false;
  core::SvgPixmapCache _pixmaps{{kIconSize, kIconSize}};
  core::Subscription _subscription;
};

// What the idle search field shows: the read-filter switch at the left and a search icon at the
// right that lets clicks through to the field.
class SearchFieldPlaceholder final : public QWidget {
  Q_OBJECT
 public:
  SearchFieldPlaceholder(core::ValueNotifier<ChatsReadFilterTabType>& readFilter,
                         std::function<void()> toggle, QWidget* parent = nullptr);

  UnreadFilterTab& unreadFilterTab() { return *_tab; }

 private:
  UnreadFilterTab* _tab;
};

}  // namespace lumra::inbox
