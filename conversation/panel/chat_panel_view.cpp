/*
 * Shows one part at a time in the side panel and swaps it when the selection changes. The
 * selection is kept in _wm; the parts' callbacks write it there, and the listener set up in the
 * constructor brings control back to showSelection(), which drops the old part and builds the
 * next. The hover state is kept here, because parts come and go while the pointer stays.
 */
#include "conversation/panel/chat_panel_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "conversation/panel/chat_participants_list_view.h"
#include "conversation/panel/participant/participant_view.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

ChatPanelView::ChatPanelView(ConversationServices& services,
                             std::shared_ptr<core::UnifiedDialogEntity> dialog, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _wm(std::make_unique<ChatPanelViewWm>(services, std::move(dialog))) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 24);
  _selection = _wm->selectedParticipantId().listen([this](const auto&) { showSelection(); });
  showSelection();
  // Last, because init() may select a cached person at once, and the listener has to be in place
  // to show them.
  _wm->init();
}

ChatPanelView::~ChatPanelView() {
  // Cancelled first, so nothing dispose() does to the selection can call showSelection() during
  // destruction.
  _selection.cancel();
  _wm->dispose();
}

void ChatPanelView::showSelection() {
  // Later: the selection may come from a press inside the part that goes.
  for (QWidget* old : {static_cast<QWidget*>(std::exchange(_list, nullptr)),
                       static_cast<QWidget*>(std::exchange(_participant, nullptr))}) {
    if (!old) continue;
    // deleteLater() waits for the event loop; without hiding, the old part would stay visible
    // beside the new one until then. The members are already null, so hover events no longer reach
    // it.
    old->hide();
    old->deleteLater();
  }
  const auto selected = _wm->selectedParticipantId().value();
  if (selected) {
    std::function<void()> back;
    // Only a group has a list to go back to; in a personal chat the callback stays empty.
    if (_wm->isGroup()) back = [this] { _wm->onCloseParticipantTap(); };
    const auto messenger =
        _wm->isGroup() ? std::nullopt : std::optional(_wm->dialog()->id().messengerId());
    _participant = new ParticipantView(_services, *selected, std::move(back), messenger, this);
    // The pointer may already be over the panel, and then no new enterEvent() comes to tell the
    // new part.
    _participant->setHovered(_hovered);
    layout()->addWidget(_participant);
  } else if (_wm->isGroup()) {
    _list = new ChatParticipantsListView(
        _services, _wm->dialog(), [this](qint64 id) { _wm->setSelectedParticipantId(id); }, this);
    _list->setHovered(_hovered);
    layout()->addWidget(_list);
  }
}

void ChatPanelView::enterEvent(QEnterEvent*) {
  _hovered = true;
  if (_list) _list->setHovered(true);
  if (_participant) _participant->setHovered(true);
}

void ChatPanelView::leaveEvent(QEvent*) {
  _hovered = false;
  if (_list) _list->setHovered(false);
  if (_participant) _participant->setHovered(false);
}

// A frame in the secondary colour, rounded on the right.
void ChatPanelView::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen one unit wide is centred on its path, so half a unit is taken off each side: at width
  // 100 the frame runs from 0.5 to 99.5 and the stroke stays within 0 to 100.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = theme.radiusLg();
  QPainterPath path;
  path.moveTo(frame.topLeft());
  path.lineTo(frame.right() - radius, frame.top());
  // The frame's corner is the control point of the curve, which starts and ends one radius away
  // from it.
  path.quadTo(frame.topRight(), QPointF(frame.right(), frame.top() + radius));
  path.lineTo(frame.right(), frame.bottom() - radius);
  path.quadTo(frame.bottomRight(), QPointF(frame.right() - radius, frame.bottom()));
  path.lineTo(frame.bottomLeft());
  path.closeSubpath();
  painter.setPen(QPen(theme.colors.secondary, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace lumra::conversation
