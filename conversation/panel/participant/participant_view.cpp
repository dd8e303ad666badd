/*
 * Puts together the panel for one person: an optional back button, a header of fixed height and a
 * scroll area with the bio, contacts and notes. The profile is built in the constructor when the
 * record is there, else on the first change that brings one. Until then _primary is unset, and
 * setHovered only stores the state for buildProfile to pass on.
 */
#include "conversation/panel/participant/participant_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "conversation/panel/notes/participant_notes_sliver_view.h"
#include "conversation/panel/participant/participant_primary_info_view.h"
#include "conversation/panel/participant/participant_secondary_info_sliver_view.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kSide = 12;
constexpr int kHeaderTop = 20;
constexpr int kHeaderBottom = 12;
constexpr int kInfoGap = 8;
constexpr int kNotesGap = 12;
}  // namespace

ParticipantPrimaryInfoCardHeader::ParticipantPrimaryInfoCardHeader(ConversationServices& services,
                                                                   qint64 participantId,
                                                                   QWidget* parent)
    : QWidget(parent), _info(new ParticipantPrimaryInfoView(services, participantId, this)) {
  setFixedHeight(kHeight);
  auto* inset = new QVBoxLayout(this);
  inset->setContentsMargins(kSide, kHeaderTop, kSide, kHeaderBottom);
  inset->addWidget(_info);
}

void ParticipantPrimaryInfoCardHeader::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), core::ui::appTheme().colors.background);
}

ParticipantView::ParticipantView(ConversationServices& services, qint64 participantId,
                                 std::function<void()> onBack,
                                 std::optional<core::MessengerId> messenger, QWidget* parent)
    : QWidget(parent), _services(services), _participantId(participantId), _messenger(messenger) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // An empty callback means that no back button is made.
  if (onBack) {
    auto* back = new core::ui::Button(kBackText, core::ui::ButtonVariant::ghost, this);
    back->setButtonSize(core::ui::ButtonSize::compact);
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    _back = back;
    column->addSpacing(kSide);
    column->addWidget(back, 0, Qt::AlignLeft);
  }
  auto& record = services.participants.participants()[participantId];
  if (record.value()) {
    buildProfile();
  } else {
    // Keeps the back button at the top while there is nothing below it; buildProfile takes this
    // stretch out again.
    column->addStretch(1);
    _participant = record.listen([this](const auto& person) {
      // Changes that still bring no person are passed over, and _primary keeps the profile from
      // being built twice.
      if (!person || _primary) return;
      _participant.cancel();
      buildProfile();
    });
  }
}

void ParticipantView::buildProfile() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  // The stretch that held the place while the record was missing.
  if (column->count() > 0 && column->itemAt(column->count() - 1)->spacerItem())
    delete column->takeAt(column->count() - 1);
  auto* header = new ParticipantPrimaryInfoCardHeader(_services, _participantId, this);
  _primary = &header->info();
  // The pointer may have entered before the profile existed, so the stored state is applied now.
  _primary->setHovered(_hovered);
  column->addWidget(header);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  auto* body = new QWidget();
  body->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(kSide, kInfoGap, kSide, 0);
  rows->setSpacing(0);
  _secondary = new ParticipantSecondaryInfoSliverView(_services, _participantId, _messenger, body);
  rows->addWidget(_secondary);
  rows->addSpacing(kNotesGap);
  _notes = new ParticipantNotesSliverView(_services, _participantId, body);
  rows->addWidget(_notes);
  // Takes up the spare height, so short content stays at the top.
  rows->addStretch(1);
  scroll->setWidget(body);
  // The stretch factor gives the scroll area the height that the fixed header leaves over.
  column->addWidget(scroll, 1);
}

void ParticipantView::setHovered(bool hovered) {
  _hovered = hovered;
  if (_primary) _primary->setHovered(hovered);
}

}  // namespace lumra::conversation
