/*
 * Shows the bio field with the contact buttons below it, backed by the state in _wm. Changes to
 * the record or to the available chats both lead to updateContacts, which rebuilds the whole
 * button section. A press goes to _wm for a chat, or to a confirmation dialog for a number or an
 * address. The bio goes back through _wm when the field loses focus or the view is destroyed.
 */
#include "conversation/panel/participant/participant_secondary_info_sliver_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "conversation/panel/participant/contact_urls.h"
#include "conversation/text_fields/plain_text_field.h"
#include "conversation/text_fields/unfocuser.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/theme.h"
#include "core/utils/utils.h"
#include "inbox/messenger_name.h"

namespace lumra::conversation {

namespace {
constexpr int kMaxBioLines = 3;
constexpr int kSectionInset = 10;
constexpr int kSectionTop = 12;
}  // namespace

ParticipantSecondaryInfoSliverView::ParticipantSecondaryInfoSliverView(
    ConversationServices& services, qint64 participantId,
    std::optional<core::MessengerId> messenger, QWidget* parent)
    : QWidget(parent), _services(services), _wm(services, participantId, messenger) {
  const auto& theme = core::ui::appTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Bio"), this);
  title->setFont(theme.typography.font(core::ui::TextSize::sm));
  column->addWidget(title);
  column->addSpacing(theme.spacingPx(2));

  _bio = new QPlainTextEdit(this);
  applyPlainTextFieldStyle(*_bio, theme.typography.font(core::ui::TextSize::sm));
  _bio->setPlaceholderText(kBioPlaceholder);
  const auto& person = _wm.participant();
  _bio->setPlainText(person ? person->bio : QString());
  // Connected after the stored bio is filled in, so the handler does not run for that text; the
  // separate call below sets the first height.
  connect(_bio, &QPlainTextEdit::textChanged, this, [this] {
    enforcePlainTextMaxLength(*_bio, kMaxBioLength);
    fitPlainTextHeight(*_bio, 1, kMaxBioLines);
  });
  fitPlainTextHeight(*_bio, 1, kMaxBioLines);
  new Unfocuser(_bio);
  _bio->installEventFilter(this);
  column->addWidget(_bio);

  _contacts = new QWidget(this);
  auto* inset = new QVBoxLayout(_contacts);
  inset->setContentsMargins(kSectionInset, kSectionTop, kSectionInset, 0);
  column->addWidget(_contacts);

  _participantSubscription =
      _wm.participantNotifier().listen([this](const auto&) { updateContacts(); });
  _dialogsSubscription = _wm.availableDialogsNotifier().addListener([this] { updateContacts(); });
  updateContacts();
  // Started last, when the listeners are in place, so that the result of the lookup reaches
  // updateContacts.
  _wm.init();
}

// The bio field is destroyed by the QWidget base after _wm is gone, so its filter comes off first.
// Both listeners are cancelled before _wm is disposed. The save still works after dispose, which
// ends only the chat notifier: _saveChanges needs just the record and the services.
ParticipantSecondaryInfoSliverView::~ParticipantSecondaryInfoSliverView() {
  _bio->removeEventFilter(this);
  _participantSubscription.cancel();
  _dialogsSubscription.cancel();
  _wm.dispose();
  _wm._saveChanges(_bio->toPlainText());
}

bool ParticipantSecondaryInfoSliverView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _bio && event->type() == QEvent::FocusOut) _wm._saveChanges(_bio->toPlainText());
  return false;
}

// Collects chats, then numbers, then addresses: one chat, two numbers and no address make three
// buttons in that order.
void ParticipantSecondaryInfoSliverView::updateContacts() {
  std::vector<ParticipantContactItem> items;
  for (const auto& dialogId : _wm.messageButtonDialogs()) {
    // The action keeps its own copy of the id, because the list being looped over is a temporary.
    items.push_back({core::assets::icons::openChat,
                     QStringLiteral("Message in ") + inbox::messengerName(dialogId.messengerId()),
                     [this, dialogId] { _wm.openPersonalChat(dialogId); }});
  }
  // The label shows the formatted number, while the action keeps the stored one for the call.
  for (const auto& number : _wm.phoneNumbers())
    items.push_back({core::assets::icons::phone, core::Utils::tryFormatPhoneNumber(number),
                     [this, number] { openPhone(number); }});
  for (const auto& address : _wm.emails())
    items.push_back({core::assets::icons::email, address, [this, address] { openEmail(address); }});

  // Later: the press that led here may come from one of its buttons.
  if (auto* old = std::exchange(_section, nullptr)) {
    // Hidden at once, since the deletion waits for the event loop and both sections would show
    // until then.
    old->hide();
    old->deleteLater();
  }
  // Hiding the container also removes its top inset from the column when there are no buttons.
  _contacts->setVisible(!items.empty());
  if (items.empty()) return;
  _section = new ParticipantContactInfoSection(std::move(items), _contacts);
  _contacts->layout()->addWidget(_section);
}

core::ui::AlertDialog* ParticipantSecondaryInfoSliverView::openPhone(const QString& number) {
  // The dialog's action captures the opener and not this view, so the opener has to outlive the
  // dialog.
  auto& opener = _services.messageRows.urlOpener;
  return core::ui::AlertDialog::open(
      this, QStringLiteral("Call to phone"),
      QStringLiteral("Are you sure you want to call ") + number + QStringLiteral("?"),
      {{QStringLiteral("Cancel"), core::ui::ButtonVariant::secondary},
       {QStringLiteral("Call"), core::ui::ButtonVariant::primary,
        [&opener, number] { opener.openUrl(phoneCallUrl(number)); }}});
}

core::ui::AlertDialog* ParticipantSecondaryInfoSliverView::openEmail(const QString& address) {
  auto& opener = _services.messageRows.urlOpener;
  return core::ui::AlertDialog::open(
      this, QStringLiteral("Open email"),
      QStringLiteral("Are you sure you want to open ") + address + QStringLiteral("?"),
      {{QStringLiteral("Cancel"), core::ui::ButtonVariant::secondary},
       {QStringLiteral("Open"), core::ui::ButtonVariant::primary,
        [&opener, address] { opener.openUrl(emailUrl(address)); }}});
}

}  // namespace lumra::conversation
