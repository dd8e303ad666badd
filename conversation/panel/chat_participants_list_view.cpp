/*
 * Shows a group's avatar and name field over its paged members. Changes in the paging state reach
 * updateListState(), which picks what is visible and queues requestMoreWhenNearEnd(); scrolling
 * calls the latter directly, and so the list keeps filling. The name travels separately:
 * eventFilter() sees the field lose focus and passes its text to _wm. Changes of the dialog
 * rebuild just the avatar, so text being typed is left alone.
 */
#include "conversation/panel/chat_participants_list_view.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "conversation/panel/participant_row_delegate.h"
#include "conversation/panel/edit_icon.h"
#include "conversation/text_fields/unfocuser.h"
#include "core/fire_and_forget.h"
#include "core/ui/app_avatar_widget.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kHeaderGap = 16;
// Rows left below the view when the next page is asked for.
constexpr int kPrefetchRows = 5;

}  // namespace

ChatParticipantsListView::ChatParticipantsListView(
    ConversationServices& services, std::shared_ptr<core::UnifiedDialogEntity> dialog,
    std::function<void(qint64)> onSelect, QWidget* parent)
    : QWidget(parent), _wm(services, std::move(dialog)), _onSelect(std::move(onSelect)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 0, 8, 0);
  column->setSpacing(kHeaderGap);
  column->addWidget(buildHeader());

  const auto& theme = core::ui::appTheme();
  _members = new QListView(this);
  _members->setFrameShape(QFrame::NoFrame);
  _members->setMouseTracking(true);
  // Lets the view measure one row for all, which holds only while the delegate gives every row the
  // same height.
  _members->setUniformItemSizes(true);
  _members->setFocusPolicy(Qt::NoFocus);
  _members->setItemDelegate(new ParticipantRowDelegate(_members));
  _members->viewport()->setAutoFillBackground(false);
  column->addWidget(_members, 1);
  _loading = new core::ui::ProgressIndicator(20, this);
  column->addWidget(_loading, 0, Qt::AlignHCenter);
  _error = new QLabel(kErrorText, this);
  _error->setAlignment(Qt::AlignCenter);
  _error->setFont(theme.typography.font(core::ui::TextSize::sm));
  column->addWidget(_error);
  column->addStretch(0);

  // Without a paging state there is no model, and updateListState() below keeps the list, the
  // spinner and the error hidden.
  if (const auto& state = _wm.participantIdsController()) {
    _model = std::make_unique<ParticipantsListModel>(*state, _wm.participants());
    _members->setModel(_model.get());
    // A row whose record is not there yet ignores the press, so `onSelect` gets only ids that have
    // a record.
    connect(_members, &QListView::clicked, this, [this](const QModelIndex& index) {
      if (index.data(ParticipantsListModel::hasRecordRole).toBool() && _onSelect)
        _onSelect(index.data(ParticipantsListModel::participantIdRole).toLongLong());
    });
    connect(_members->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { requestMoreWhenNearEnd(); });
    _listSubscription = state->listen([this] { updateListState(); });
  }
  // The paging state can outlive a panel and may already hold pages or be loading, so the first
  // display is taken from it without waiting for a change.
  updateListState();
  requestMoreWhenNearEnd();
}

// Goes without saving the name: only leaving the field saves it.
ChatParticipantsListView::~ChatParticipantsListView() {
  // Still valid here: the field is a child widget, and children are deleted later, by the QWidget
  // destructor.
  _name->removeEventFilter(this);
}

QWidget* ChatParticipantsListView::buildHeader() {
  const auto& theme = core::ui::appTheme();
  _header = new QWidget(this);
  auto* row = new QHBoxLayout(_header);
  row->setContentsMargins(0, 24, 0, 0);
  row->setSpacing(8);
  _name = new QLineEdit(_wm.initialGroupName(), _header);
  _name->setMaxLength(kMaxNameLength);
  _name->setPlaceholderText(QStringLiteral("Add group name"));
  _name->setFrame(false);
  _name->setFont(theme.typography.font(core::ui::TextSize::base, QFont::Medium));
  _name->installEventFilter(this);
  new Unfocuser(_name);
  _editIcon = makeEditIcon(_header);
  row->addWidget(_name, 1);
  row->addWidget(_editIcon);
  // These need the header's layout, the field and the icon to exist. The avatar is made last but
  // inserted at index 0, so it stands before the name.
  updateAvatar();
  updateEditIcon();
  auto& dialog = *_wm.dialog();
  _dialogSubscription = dialog.addListener([this] { updateAvatar(); });
  if (const auto& info = dialog.primaryInfo())
    _primaryInfoSubscription = info->addListener([this] { updateAvatar(); });
  return _header;
}

void ChatParticipantsListView::updateAvatar() {
  const auto& info = _wm.dialog()->primaryInfo();
  const QString title = info ? info->title().value_or(QString()) : QString();
  const auto avatar = info ? info->avatar() : std::nullopt;
  // Null on the first call, when this does nothing. Later, deleting the widget also takes it out
  // of the layout, so the new one can go in at index 0 again. Without primary info the avatar gets
  // an empty title and no image.
  delete _avatar;
  _avatar = new core::ui::AppAvatarWidget(
      avatar ? std::optional(avatar->imageProvider) : std::nullopt, title, kAvatarSize, true,
      _header);
  static_cast<QHBoxLayout*>(_header->layout())->insertWidget(0, _avatar);
}

void ChatParticipantsListView::setHovered(bool hovered) {
  _hovered = hovered;
  updateEditIcon();
}

void ChatParticipantsListView::updateEditIcon() {
  // Hidden while the field is being edited, even with the pointer over the panel.
  setEditIconShown(*_editIcon, _hovered && !_name->hasFocus());
}

bool ChatParticipantsListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _name && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Qt moves the focus before it sends these events, so hasFocus() already gives the new state.
    updateEditIcon();
    if (event->type() == QEvent::FocusOut)
      core::fireAndForget(_wm._saveChanges(_name->text()), "ChatParticipantsListViewWm._saveChanges");
  }
  // The event is only observed; returning true would keep the field from handling its own focus
  // change.
  return false;
}

void ChatParticipantsListView::updateListState() {
  const auto& state = _wm.participantIdsController();
  // The spinner is for the first page alone: when page two loads, the items are not empty and the
  // list stays as it is.
  const bool firstLoading = state && state->isLoading() && state->items().empty();
  _loading->setVisible(firstLoading);
  // Independent of the list: if a later page fails, the message shows below the members already
  // loaded.
  _error->setVisible(state && state->error());
  _members->setVisible(state && !state->items().empty());
  // After the list has laid out the new rows, and not inside the page's own delivery.
  if (state && !state->isLoading())
    QMetaObject::invokeMethod(this, [this] { requestMoreWhenNearEnd(); }, Qt::QueuedConnection);
}

// Asks for the next page once the end of the loaded members is near, or in view.
void ChatParticipantsListView::requestMoreWhenNearEnd() {
  const auto& state = _wm.participantIdsController();
  // One request at a time, none past the last page, and none after an error, so a failing page is
  // not asked for again and again.
  if (!state || state->isLoading() || state->error() || !state->nextPageKey()) return;
  auto* bar = _members->verticalScrollBar();
  const int rowsLeft = (bar->maximum() - bar->value()) / ParticipantRowDelegate::kRowHeight;
  // An empty list asks at once, which is how the first page gets loaded. If the rows do not fill
  // the view, the bar has no range and rowsLeft is 0, so another page is asked for; repeated after
  // each page, this goes on until the view is full or the pages end.
  if (state->items().empty() || rowsLeft < kPrefetchRows) state->requestNextPage();
}

}  // namespace lumra::conversation
