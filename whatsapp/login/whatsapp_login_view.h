#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "whatsapp/login/whatsapp_login_view_wm.h"

class QVBoxLayout;

namespace lumra::whatsapp {

// The WhatsApp sign-in: a start button under why the last start failed, the browser download,
// the QR code to scan, or the signed-in account, with "Logout" where `showLogout` (the
// settings).
class WhatsappLoginView final : public QWidget {
  Q_OBJECT

 public:
  WhatsappLoginView(core::ChatModulesAggregator& aggregator, core::AnalyticsRepository& analytics,
                    bool showLogout, QWidget* parent = nullptr);
  ~WhatsappLoginView() override;

  WhatsappLoginViewWm& wm() { return _wm; }
  // The shown page, rebuilt when what it shows changes.
  QWidget* page() const { return _page; }

 private:
  void redraw();
  QString shownKey() const;
  QWidget* buildPage();
  QWidget* buildStart();
  QWidget* buildDownload();
  QWidget* buildAccount();
  QWidget* buildText(const QString& text);
  static QCoro::Task<> loadAccount(QPointer<WhatsappLoginView> self);

  WhatsappLoginViewWm _wm;
  bool _showLogout;
  QVBoxLayout* _column;
  QWidget* _page = nullptr;
  QString _shown;
  bool _loadingAccount = false;
};

}  // namespace lumra::whatsapp
