#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include "conversation/panel/participant/participant_contact_info_section.h"
#include "conversation/panel/participant/participant_secondary_info_view_wm.h"

namespace lumra::core::ui {
class AlertDialog;
}

namespace lumra::conversation {

// A person's bio, edited in place, and the buttons that reach them: a chat in each other
// messenger, a call to each number, a mail to each address. Leaving the bio, or the view going
// away, saves it. GUI thread only.
class ParticipantSecondaryInfoSliverView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxBioLength = 300;
  static inline const QString kBioPlaceholder =
      QStringLiteral("e.g. how you met or where they are from");

  ParticipantSecondaryInfoSliverView(ConversationServices& services, qint64 participantId,
                                     std::optional<core::MessengerId> messenger,
                                     QWidget* parent = nullptr);
  ~ParticipantSecondaryInfoSliverView() override;

  ParticipantSecondaryInfoViewWm& wm() { return _wm; }
  QPlainTextEdit& bioField() { return *_bio; }
  // Null while there is nothing to offer.
  ParticipantContactInfoSection* contactSection() const { return _section; }

  // Ask first, then open the "tel:" or "mailto:" address of the value as stored.
  core::ui::AlertDialog* openPhone(const QString& number);
  core::ui::AlertDialog* openEmail(const QString& address);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateContacts();

  ConversationServices& _services;
  ParticipantSecondaryInfoViewWm _wm;
  QPlainTextEdit* _bio = nullptr;
  QWidget* _contacts = nullptr;
  ParticipantContactInfoSection* _section = nullptr;
  core::Subscription _participantSubscription;
  core::Subscription _dialogsSubscription;
};

}  // namespace lumra::conversation
