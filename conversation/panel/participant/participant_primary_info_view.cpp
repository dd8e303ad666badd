/*
 * Shows a person's photo, name and location and writes edits back to the record they came from.
 * Record changes flow in through _onParticipantChanged, which refills the fields; edits flow out
 * through _saveChanges, which compares the fields with the record and starts handOver when
 * something differs. Leaving a field, choosing a picture and destroying the view all use that one
 * save path. _newPhotoPath carries a copied picture into the save, and _handedOver marks the
 * running save so that the same values are not sent twice.
 */
#include "conversation/panel/participant/participant_primary_info_view.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSaveFile>
#include <QVBoxLayout>

#include "conversation/panel/edit_icon.h"
#include "conversation/text_fields/unfocuser.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ui/edit_avatar_widget.h"
#include "core/ui/theme.h"
#include "core/ui/widget_opacity.h"
#include "features/participants/participant_entity_extension.h"

namespace lumra::conversation {

namespace {

constexpr int kInfoFadeMs = 50;
constexpr int kNameRadius = 4;

// Whether `path` names a file inside `folder` (after links are followed).
bool liesInside(const QString& path, const QDir& folder) {
  // canonicalFilePath is empty for a file that does not exist, so a missing file counts as
  // outside.
  const QString file = QFileInfo(path).canonicalFilePath();
  const QString root = folder.canonicalPath();
  // The added slash keeps similarly named neighbours out: with the root /a/pics, the file
  // /a/pics2/x does not match.
  return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

}  // namespace

ParticipantPrimaryInfoView::ParticipantPrimaryInfoView(ConversationServices& services,
                                                       qint64 participantId, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _participantId(participantId),
      _participant(services.participants.participants()[participantId]) {
  const auto& theme = core::ui::appTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(theme.spacingPx(3));

  auto* fields = new QVBoxLayout();
  fields->setSpacing(theme.spacingPx(1));
  auto* nameRow = new QHBoxLayout();
  nameRow->setSpacing(theme.spacingPx(1));
  _name = new QLineEdit(this);
  _name->setMaxLength(kMaxLength);
  _name->setPlaceholderText(QStringLiteral("Add name"));
  _name->setFont(theme.typography.font(core::ui::TextSize::lg, QFont::Medium));
  new Unfocuser(_name);
  _name->installEventFilter(this);
  _editIcon = makeEditIcon(this);
  nameRow->addWidget(_name, 1);
  nameRow->addWidget(_editIcon);
  fields->addLayout(nameRow);

  _location = new QLineEdit(this);
  _location->setMaxLength(kMaxLength);
  _location->setPlaceholderText(QStringLiteral("Add location"));
  _location->setFrame(false);
  _location->setFont(theme.typography.font(core::ui::TextSize::sm));
  _location->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                               .arg(theme.colors.mutedForeground.name()));
  new Unfocuser(_location);
  _location->installEventFilter(this);
  fields->addWidget(_location);
  fields->addStretch(1);
  row->addLayout(fields, 1);

  _locationFade.setDuration(kInfoFadeMs);
  connect(&_locationFade, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyLocationOpacity(value.toReal()); });
  // Matches the initial _hovered of false; setHovered returns early when nothing changes, so it
  // would not hide the location at the start.
  applyLocationOpacity(0);
  _highlightTimer.setSingleShot(true);
  _highlightTimer.setInterval(kHighlightTime);
  connect(&_highlightTimer, &QTimer::timeout, this, [this] {
    _highlighted = false;
    updateNameBackground();
  });

  // Needed although _onParticipantChanged rebuilds the avatar too: that method returns early
  // without a record, and avatar() dereferences _avatar.
  rebuildAvatar();
  updateNameBackground();
  updateEditIcon();
  _onParticipantChanged();
  _participantSubscription = _participant.listen([this](const auto&) { _onParticipantChanged(); });
  _events = services.appEvents.eventsStream().listen(
      [this](const core::AppEventPtr& event) { _onAppEvent(event); });
}

// The event filters come off first, because the fields are destroyed later, by the QWidget base,
// when this class's members are already gone. The last save must run here, while the fields and
// members can still be read; handOver works on its own copies and may finish after the view.
ParticipantPrimaryInfoView::~ParticipantPrimaryInfoView() {
  _name->removeEventFilter(this);
  _location->removeEventFilter(this);
  _saveChanges();
  _events.cancel();
  _participantSubscription.cancel();
}

// Builds a new avatar from the current record, with no name or photo when there is none, and puts
// it in the first place of the row.
void ParticipantPrimaryInfoView::rebuildAvatar() {
  const auto& person = participant();
  auto* avatar = new core::ui::EditAvatarWidget(
      [this] {
        core::fireAndForget(onEditImagePressed(),
                            "ParticipantPrimaryInfoViewWm.onEditImagePressed");
      },
      person ? features::formattedDisplayName(*person) : QString(),
      person ? person->photoLocalUrl : std::nullopt, kAvatarSize, this);
  auto* row = static_cast<QHBoxLayout*>(layout());
  if (_avatar) {
    delete row->replaceWidget(_avatar, avatar);  // the item it hands back is ours
    _avatar->hide();
    // The old avatar is deleted once control is back in the event loop, since a press on it can
    // lead to a save that changes the record and comes back here.
    _avatar->deleteLater();
  } else {
    row->insertWidget(0, avatar, 0, Qt::AlignTop);
  }
  _avatar = avatar;
}

void ParticipantPrimaryInfoView::_onParticipantChanged() {
  const auto& person = participant();
  // Without a record the fields keep what they show.
  if (!person) return;
  _name->setText(features::formattedDisplayName(*person));
  _location->setText(person->location);
  rebuildAvatar();
}

void ParticipantPrimaryInfoView::_onAppEvent(const core::AppEventPtr& event) {
  if (!event->as<core::AddContactPressed>()) return;
  _name->setFocus(Qt::OtherFocusReason);
  _name->setSelection(0, _name->text().size());
  _highlighted = true;
  updateNameBackground();
  // Starting a running QTimer begins its interval anew, so a second press while the name is lit
  // gives it the full two seconds again.
  _highlightTimer.start();
}

// Compares the trimmed fields with the record and hands over the result if anything differs. A
// missing record or an empty name holds back the whole save, location and picture included.
bool ParticipantPrimaryInfoView::_saveChanges() {
  const auto& person = participant();
  const QString name = _name->text().trimmed();
  if (!person || name.isEmpty()) return false;
  const QString location = _location->text().trimmed();
  // Compared with the formatted name because that is what the field was filled with; an untouched
  // field then counts as unchanged.
  const bool nameChanged = name != features::formattedDisplayName(*person);
  const bool locationChanged = location != person->location;
  // Set by onEditImagePressed and emptied when it is handed over, so one picture goes out with one
  // save.
  const bool pictureChanged = _newPhotoPath.has_value();
  if (!nameChanged && !locationChanged && !pictureChanged) return false;
  // Already handed over and not yet stored: the field left, then the view going away.
  const std::pair handing{name, location};
  // A new picture gets past this test, since the running save may have the same name and location
  // but not that picture.
  if (!pictureChanged && _handedOver == handing) return false;
  if (nameChanged) _services.analytics.nameChangedEvent();
  if (locationChanged) _services.analytics.locationChangedEvent();
  if (pictureChanged) _services.analytics.profilePictureChangedEvent();
  // An unchanged name goes back as stored, not as shown: a number shown formatted would
  // otherwise rename the person and their contact.
  core::fireAndForget(handOver(handing, nameChanged ? name : person->displayName,
                               std::exchange(_newPhotoPath, std::nullopt)),
                      "ParticipantsRepository.updateParticipantPrimaryInfo");
  return true;
}

// Parameters are taken by value because the coroutine can outlive both its caller and the view. If
// a newer save with other values replaces _handedOver during the wait, the comparison at the end
// leaves that newer entry in place.
QCoro::Task<> ParticipantPrimaryInfoView::handOver(std::pair<QString, QString> handing,
                                                   QString name, std::optional<QString> photo) {
  // QCoro tasks start running at once, so this is set before _saveChanges returns and the next
  // call already sees it.
  _handedOver = handing;
  QPointer<ParticipantPrimaryInfoView> self(this);
  std::exception_ptr failure;
  try {
    // Built outside the await: temporaries inside an awaited expression are not safe with g++ 12.
    auto update = _services.participants.updateParticipantPrimaryInfo(
        _participantId, std::move(name), std::move(photo), {.location = handing.second});
    co_await std::move(update);
  } catch (...) {
    failure = std::current_exception();
  }
  // Stored or failed: from now on the record decides what differs.
  if (self && _handedOver == handing) _handedOver.reset();
  // Rethrown after the marker is cleared, so the same values can be sent again after a failure.
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ParticipantPrimaryInfoView::onEditImagePressed() {
  if (!participant()) co_return;
  QPointer<ParticipantPrimaryInfoView> self(this);
  const auto picked = co_await _services.pickImage(this);
  // The view may have been destroyed while the picker was open, so self is tested before members
  // are used.
  if (!self || !picked) co_return;
  const QDir folder(_services.applicationSupportDirectory + QLatin1Char('/') + kAvatarsFolder);
  if (!folder.mkpath(QStringLiteral(".")))
    throw core::Error("Cannot create the folder " + folder.path().toStdString());
  QFile source(*picked);
  if (!source.open(QIODevice::ReadOnly))
    throw core::Error("Cannot read the picture " + picked->toStdString());
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      _services.clock.now().time_since_epoch())
                      .count();
  // Person 7 at millisecond 1000 gets the file 7_1000. The time gives a new picture its own path,
  // so the previous file is still there if the save does not go ahead.
  const QString path =
      folder.filePath(QString::number(_participantId) + QLatin1Char('_') + QString::number(ms));
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
  // no partial picture at this path.
  QSaveFile target(path);
  if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
    throw core::Error("Cannot write the picture " + path.toStdString());

  // Read before the save, which may change the record and with it the only mention of the old
  // path.
  const auto previous = participant() ? participant()->photoLocalUrl : std::nullopt;
  _newPhotoPath = path;
  // False here means no record or an empty name; nothing was handed over, so the old file must
  // stay.
  if (!_saveChanges()) co_return;
  // Only our own copies go: a photo elsewhere (a messenger's download) is not ours to delete.
  if (previous && *previous != path && liesInside(*previous, folder)) QFile::remove(*previous);
}

void ParticipantPrimaryInfoView::setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  updateEditIcon();
  _locationFade.stop();
  // Starts at the present opacity: a pointer that leaves at 0.4 fades from 0.4 to 0 without a
  // jump.
  _locationFade.setStartValue(_locationOpacity);
  _locationFade.setEndValue(hovered ? 1.0 : 0.0);
  if (isVisible())
    _locationFade.start();
  else
    applyLocationOpacity(hovered ? 1.0 : 0.0);
}

void ParticipantPrimaryInfoView::applyLocationOpacity(qreal opacity) {
  _locationOpacity = opacity;
  core::ui::setWidgetOpacity(_location, opacity);
}

void ParticipantPrimaryInfoView::updateEditIcon() {
  // Depends on both hover and focus, so setHovered and the event filter each call this.
  setEditIconShown(*_editIcon, _hovered && !_name->hasFocus());
}

void ParticipantPrimaryInfoView::updateNameBackground() {
  // HexArgb below keeps the alpha: transparent becomes #00000000, while the default name format
  // would drop it and give black.
  const QColor fill = _highlighted ? QColor::fromRgba(kHighlightColor) : QColor(Qt::transparent);
  _name->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; border: none; border-radius: %2px; color: %3; }")
          .arg(fill.name(QColor::HexArgb))
          .arg(kNameRadius)
          .arg(core::ui::appTheme().colors.foreground.name()));
}

bool ParticipantPrimaryInfoView::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
  // Qt has already moved the focus when these events arrive, so hasFocus gives the new state.
  if (watched == _name) updateEditIcon();
  if ((watched == _name || watched == _location) && type == QEvent::FocusOut) _saveChanges();
  // False lets the field handle the focus event itself as well.
  return false;
}

}  // namespace lumra::conversation
