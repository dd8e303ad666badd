#pragma once

#include <QPointer>
#include <QWidget>

#include "inbox/settings/contacts_access.h"

class QHBoxLayout;

namespace lumra::inbox {

// The iMessage settings page: whether the address book may be read, with a button to ask for
// it (which imports the contacts) while it may not.
class IMessageLoginView final : public QWidget {
 public:
  static constexpr char kFailureToast[] = "Failed to get contacts";

  explicit IMessageLoginView(ContactsAccess& contacts, QWidget* parent = nullptr);

  bool loading() const { return _loading; }
  bool granted() const { return _granted; }
  void requestPermission();

 private:
  static QCoro::Task<> readStatus(QPointer<IMessageLoginView> self, ContactsAccess& contacts);
  static QCoro::Task<> importContacts(QPointer<IMessageLoginView> self, ContactsAccess& contacts);
  void rebuild();

  ContactsAccess& _contacts;
  QHBoxLayout* _row;
  bool _loading = true;
  bool _granted = false;
};

}  // namespace lumra::inbox
