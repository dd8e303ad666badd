/*
 * Draws one recipient as an optional messenger icon followed by a single line of text. The
 * constructor settles which kind it is: an address gets fixed text, while a known person is
 * followed through the repository, each change passing through `setText` to a new size and
 * repaint. Size hints and painting share `textLeft`, so measured and drawn text start at the same
 * place.
 */
#include "conversation/compose_new_chat/participant_suggestion_builder.h"

#include <QPainter>

#include "core/ui/theme.h"
#include "core/utils/utils.h"
#include "features/participants/participant_entity_extension.h"
#include "inbox/chats/tile/messenger_icon.h"

namespace lumra::conversation {

ParticipantSuggestionBuilder::ParticipantSuggestionBuilder(
    const ParticipantSuggestion& suggestion, features::ParticipantsRepository& participants,
    QWidget* parent)
    : QWidget(parent) {
  setFont(core::ui::appTheme().typography.font(core::ui::TextSize::sm));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  if (const auto* unknown = std::get_if<UnknownParticipantSuggestion>(&suggestion)) {
    _text = core::Utils::tryFormatPhoneNumber(unknown->identifier);
    // Leaves `_messenger` unset, so no icon is drawn and no space is kept for it.
    return;
  }
  const auto& known = std::get<KnownParticipantSuggestion>(suggestion);
  _messenger = known.messengerAccountId.messengerId();
  auto& holder = participants.participants()[known.participantId];
  const auto show = [this](const std::optional<core::ParticipantEntity>& person) {
    setText(person ? features::formattedDisplayName(*person) : QString());
  };
  // Shows the current value directly; the subscription then handles later changes.
  show(holder.value());
  _person = holder.listen(show);
}

void ParticipantSuggestionBuilder::setText(QString text) {
  if (text == _text) return;
  _text = std::move(text);
  // The preferred width depends on the text, so the layout has to ask for it again.
  updateGeometry();
  update();
}

int ParticipantSuggestionBuilder::textLeft() const {
  // 12 + 8 = 20 pixels with an icon, 0 without.
  return _messenger ? kIconSize + kIconGap : 0;
}

QSize ParticipantSuggestionBuilder::sizeHint() const {
  const QFontMetrics metrics(font());
  return {textLeft() + metrics.horizontalAdvance(_text) + 1, metrics.height()};
}

QSize ParticipantSuggestionBuilder::minimumSizeHint() const {
  // Leaves no width for text, so a layout may squeeze the widget down to its icon; painting then
  // elides the name.
  return {textLeft(), QFontMetrics(font()).height()};
}

void ParticipantSuggestionBuilder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (_messenger) {
    // Dividing by 2.0 keeps half pixels: at height 17 the icon starts at 2.5.
    const QRectF circle(0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    inbox::MessengerIcon::paint(painter, circle, *_messenger);
  }
  const QRect area = rect().adjusted(textLeft(), 0, 0, 0);
  painter.setPen(core::ui::appTheme().colors.foreground);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(_text, Qt::ElideRight, area.width()));
}

}  // namespace lumra::conversation
