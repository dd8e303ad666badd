/*
 * Stacks an optional back button over a person's name and keeps that name current. The label is
 * filled once from the holder's present value and again, through the same method, whenever the
 * holder notifies. The subscription is a member, because its listener uses this widget.
 */
#include "conversation/panel/participant_view.h"

#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/theme.h"
#include "features/participants/participant_entity_extension.h"

namespace lumra::conversation {

ParticipantView::ParticipantView(ChatPanelViewWm::ParticipantHolder& participant,
                                 std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 0);
  column->setSpacing(12);
  // An empty function means there is no way back: no button is made and _back stays null.
  if (onBack) {
    auto* back = new core::ui::Button(kBackText, core::ui::ButtonVariant::ghost, this);
    back->setButtonSize(core::ui::ButtonSize::compact);
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    _back = back;
    column->addWidget(back, 0, Qt::AlignLeft);
  }
  _name = new QLabel(this);
  _name->setFont(theme.typography.font(core::ui::TextSize::lg, QFont::Medium));
  _name->setWordWrap(true);
  column->addWidget(_name);
  // Takes the spare height, so the name stays at the top.
  column->addStretch(1);
  updateName(participant.value());
  _subscription = participant.listen([this](const auto& person) { updateName(person); });
}

// A person without a record clears the label, so no earlier name is left standing.
void ParticipantView::updateName(const std::optional<core::ParticipantEntity>& person) {
  _name->setText(person ? features::formattedDisplayName(*person) : QString());
}

}  // namespace lumra::conversation
