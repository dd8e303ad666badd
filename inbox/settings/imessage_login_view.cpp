/*
 * Shows one row in one of three states: a spinner, the granted text or a request button. The
 * constructor draws the spinner and starts readStatus, and the button starts importContacts. Both
 * coroutines hold the view by a guarded pointer, update the two flags after their wait and call
 * rebuild, which derives the whole row from those flags.
 */
#include "inbox/settings/imessage_login_view.h"

#include <QHBoxLayout>

#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "core/ui/toast.h"
#include "inbox/settings/permission_icon.h"

namespace lumra::inbox {

IMessageLoginView::IMessageLoginView(ContactsAccess& contacts, QWidget* parent)
    : QWidget(parent), _contacts(contacts), _row(new QHBoxLayout(this)) {
  _row->setContentsMargins(0, 0, 0, 0);
  rebuild();
  core::fireAndForget(readStatus(this, _contacts), "IMessageLoginView.readStatus");
}

QCoro::Task<> IMessageLoginView::readStatus(QPointer<IMessageLoginView> self,
                                            ContactsAccess& contacts) {
  const QString status = co_await contacts.authorizationStatus();
  if (!self) co_return;
  self->_granted = status == QLatin1String(ContactsAccess::kAuthorized);
  self->_loading = false;
  self->rebuild();
}

void IMessageLoginView::requestPermission() {
  _loading = true;
  rebuild();
  core::fireAndForget(importContacts(this, _contacts), "IMessageLoginView.requestPermission");
}

// The reload still follows the import if the view is closed meanwhile: `contacts` is passed on its
// own and has to outlive the coroutine.
QCoro::Task<> IMessageLoginView::importContacts(QPointer<IMessageLoginView> self,
                                                ContactsAccess& contacts) {
  bool imported = false;
  try {
    co_await contacts.fetchDeviceContacts(true);
    co_await contacts.fetchParticipants();
    // Reached only after both steps, so a failed reload counts as a failure too.
    imported = true;
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  self->_loading = false;
  if (imported) {
    // The status is not read again, since the import fails without the permission.
    self->_granted = true;
  } else {
    core::ui::Toast::showMessage(self, QString::fromUtf8(kFailureToast), {},
                                 {.duration = core::ui::kFailureToastDuration});
  }
  self->rebuild();
}

void IMessageLoginView::rebuild() {
  while (auto* item = _row->takeAt(0)) {
    if (auto* widget = item->widget()) {
      // A rebuild can run inside the click of the very button it removes, so the widget is hidden
      // now and deleted only once control is back in the event loop.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  const auto& theme = core::ui::appTheme();
  if (_loading) {
    _row->addWidget(new core::ui::ProgressIndicator(20, this));
  } else if (_granted) {
    _row->addWidget(new PermissionIcon(true, 16, this));
    _row->addWidget(core::ui::makeLabel(QStringLiteral("Permission granted"),
                                        core::ui::TextSize::sm, theme.colors.foreground, this));
  } else {
    _row->addWidget(new PermissionIcon(false, 16, this));
    auto* request = new core::ui::Button(QStringLiteral("Request Contacts Permission"),
                                         core::ui::ButtonVariant::secondary, this);
    connect(request, &QAbstractButton::clicked, this, [this] { requestPermission(); });
    _row->addWidget(request);
  }
  _row->addStretch(1);
}

}  // namespace lumra::inbox
