#pragma once

#include <QWidget>

#include "conversation/compose_new_chat/participant_suggestion.h"
#include "core/observable.h"
#include "features/participants/participants_repository.h"

namespace lumra::conversation {

// One recipient as a chip or a suggestion row shows it: a known person as their messenger's
// mark and their name (empty until the person is loaded, redrawn as they change), an address
// as typed, phone numbers formatted. One line, elided. GUI thread.
class ParticipantSuggestionBuilder final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 12;
  static constexpr int kIconGap = 8;

  ParticipantSuggestionBuilder(const ParticipantSuggestion& suggestion,
                               features::ParticipantsRepository& participants,
                               QWidget* parent = nullptr);

  const QString& text() const { return _text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setText(QString text);
  int textLeft() const;

  std::optional<core::MessengerId> _messenger;
  QString _text;
  core::Subscription _person;
};

}  // namespace lumra::conversation
