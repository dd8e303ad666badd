/*
 * Shows the sign-in state as one page at a time. The view model's change callback runs redraw(),
 * which turns the current state into a text key and swaps the page only when that key differs from
 * the one shown. shownKey() and buildPage() switch over the same statuses, so a new detail on a
 * page appears in time only if the key carries it too. In the ready state redraw() also starts the
 * account request, whose answer comes back through the same callback and replaces the placeholder.
 */
#include "whatsapp/login/whatsapp_login_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/page_replacement.h"
#include "core/ui/qr_code_view.h"
#include "core/ui/skeleton.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

namespace {

constexpr int kQrSide = 298;
constexpr int kQrMargin = 12;
constexpr int kGap = 12;
// QProgressBar counts in integers, so a fraction of 1.0 is scaled to thousandths.
constexpr int kBarSteps = 1000;
// The download fills this much of the bar; mounting and copying the rest.
constexpr double kDownloadShare = 0.9;

}  // namespace

WhatsappLoginView::WhatsappLoginView(core::ChatModulesAggregator& aggregator,
                                     core::AnalyticsRepository& analytics, bool showLogout,
                                     QWidget* parent)
    : QWidget(parent), _wm(aggregator, analytics), _showLogout(showLogout) {
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  // Each page keeps its own height at the top of a taller host, such as the settings page.
  _column->addStretch(1);
  // Subscribing comes first, then the current state is drawn without waiting for a change.
  _wm.init([this] { redraw(); });
  redraw();
}

WhatsappLoginView::~WhatsappLoginView() {
  // The callback captures this view and redraw() uses `_shown` and `_page`, so it is cut off
  // before the members are destroyed.
  _wm.dispose();
}

// What the page shows, as a key: the same key needs no new page. The QR text stays in memory.
QString WhatsappLoginView::shownKey() const {
  // The prefixes keep states apart even where the text after them is empty or equal.
  switch (_wm.status()) {
    case core::ChatModuleStatus::none:
      return "none:" + _wm.startError().value_or(QString());
    case core::ChatModuleStatus::initing: {
      const auto& download = _wm.downloadStatus();
      if (!download) return QStringLiteral("initing");
      // The progress is part of the key, so a new value redraws the bar.
      if (const auto* d = std::get_if<ChromeDownloadStatusDownloading>(&*download))
        return "downloading:" + QString::number(d->progress);
      if (const auto* e = std::get_if<ChromeDownloadStatusError>(&*download))
        return "error:" + e->message;
      // The states left here show a fixed text, so the variant's index is enough to tell them
      // apart.
      return "download:" + QString::number(download->index());
    }
    case core::ChatModuleStatus::unauthorized:
      return "qr:" + _wm.qrCode().value_or(QString());
    case core::ChatModuleStatus::disconnected:
      return QStringLiteral("disconnected");
    case core::ChatModuleStatus::ready:
      return _wm.account() ? "account:" + _wm.account()->wid.serialized : QStringLiteral("loading");
  }
  // Reached only by a status without a case above; buildPage() answers the same situation with an
  // empty text.
  return {};
}

void WhatsappLoginView::redraw() {
  // The flag keeps redraws that happen during a request from starting another one. The key is
  // taken afterwards, so an account that was delivered at once is already in it.
  if (_wm.status() == core::ChatModuleStatus::ready && !_wm.account() && !_loadingAccount)
    core::fireAndForget(loadAccount(this), "WhatsappLoginView.getMe");
  const QString shown = shownKey();
  // `_shown` starts empty, so the test of `_page` makes sure that even an empty key gets its first
  // page.
  if (shown == _shown && _page) return;
  _shown = shown;
  core::ui::replacePage(*_column, _page, buildPage());
}

// Static and given a QPointer by value, because the view may be destroyed while the request is
// pending; the pointer then reads as null.
QCoro::Task<> WhatsappLoginView::loadAccount(QPointer<WhatsappLoginView> self) {
  // Set before the first suspension, so the redraw() that started this sees it as soon as control
  // returns.
  self->_loadingAccount = true;
  try {
    // The result is not used here: getMe() keeps the account in the view model and calls the
    // change callback, which draws it.
    co_await self->_wm.getMe();
  } catch (const std::exception& error) {
    // The placeholder stays; a later change asks again.
    qCWarning(lcWhatsappModule) << "no WhatsApp account to show:" << error.what();
  }
  // Cleared after a failure as well as a success, otherwise no later redraw could ask again.
  if (self) self->_loadingAccount = false;
}

// Wrapping lets a long error message grow downwards instead of widening the view. The label starts
// as a child of the view; adding it to the layout of another widget moves it under that widget.
QWidget* WhatsappLoginView::buildText(const QString& text) {
  const auto& theme = core::ui::appTheme();
  auto* label = core::ui::makeLabel(text, core::ui::TextSize::base, theme.colors.foreground, this);
  label->setWordWrap(true);
  return label;
}

// Makes a new widget on each call, owned by the view as its parent, and leaves placing it to
// redraw().
QWidget* WhatsappLoginView::buildPage() {
  switch (_wm.status()) {
    case core::ChatModuleStatus::none:
      return buildStart();
    case core::ChatModuleStatus::initing:
      return buildDownload();
    case core::ChatModuleStatus::unauthorized: {
      const auto qr = _wm.qrCode();
      // A missing and an empty text give the same key, "qr:", and so must give the same page.
      if (!qr || qr->isEmpty()) return buildText(QStringLiteral("Waiting for QR Code..."));
      auto* box = new QWidget(this);
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(0, 0, 0, 0);
      // Equal stretches on both sides keep the fixed-size code centred.
      row->addStretch(1);
      row->addWidget(new core::ui::QrCodeView(*qr, kQrSide, kQrMargin, box));
      row->addStretch(1);
      return box;
    }
    case core::ChatModuleStatus::disconnected:
      return buildText(QStringLiteral("Disconnected"));
    case core::ChatModuleStatus::ready:
      return buildAccount();
  }
  return buildText(QString());
}

// "Initialize", under the reason the latest start failed, if it did.
QWidget* WhatsappLoginView::buildStart() {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  if (const auto error = _wm.startError()) column->addWidget(buildText(*error));
  auto* row = new QHBoxLayout;
  auto* start =
      new core::ui::Button(QStringLiteral("Initialize"), core::ui::ButtonVariant::secondary, box);
  // The click only asks for a start; the page changes when the module reports a new status.
  QObject::connect(start, &QAbstractButton::clicked, this,
                   [this] { _wm.reinitializeWhatsappChatModule(); });
  row->addWidget(start);
  row->addStretch(1);
  column->addLayout(row);
  return box;
}

// `filled` chooses the layout: with a value the text gets a bar below it, without one (downloaded,
// or failed) the text stands alone.
QWidget* WhatsappLoginView::buildDownload() {
  const auto& download = _wm.downloadStatus();
  if (!download) return buildText(QStringLiteral("Initializing..."));
  std::optional<double> filled;
  QString text;
  if (const auto* d = std::get_if<ChromeDownloadStatusDownloading>(&*download)) {
    text = QStringLiteral("Downloading required components...");
    // A progress of 0.5 gives 0.45, and a complete download stops at 0.9, leaving room for the
    // step to 1.0 while mounting.
    filled = kDownloadShare * d->progress;
  } else if (std::holds_alternative<ChromeDownloadStatusMounting>(*download)) {
    text = QStringLiteral("Finishing up...");
    filled = 1.0;
  } else if (std::holds_alternative<ChromeDownloadStatusDone>(*download)) {
    text = QStringLiteral("Downloaded. Initializing...");
  } else {
    // std::get throws for any other alternative, so a new download state needs its own branch
    // above.
    text = std::get<ChromeDownloadStatusError>(*download).message;
  }
  if (!filled) return buildText(text);
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  column->addWidget(buildText(text));
  auto* bar = new QProgressBar(box);
  bar->setRange(0, kBarSteps);
  // The cast drops the fraction of a step: 0.45 becomes 450 of 1000.
  bar->setValue(static_cast<int>(*filled * kBarSteps));
  bar->setTextVisible(false);
  column->addWidget(bar);
  return box;
}

QWidget* WhatsappLoginView::buildAccount() {
  const auto& theme = core::ui::appTheme();
  const auto& account = _wm.account();
  // Shown until loadAccount() has brought the account; the key then changes from "loading" to
  // "account:" with the id.
  if (!account)
    return new core::ui::Skeleton(QStringLiteral("Loading..."),
                                  theme.typography.font(core::ui::TextSize::base), this);
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kGap);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // An id without a user part leaves this line empty.
  texts->addWidget(core::ui::makeLabel(account->wid.user.value_or(QString()),
                                       core::ui::TextSize::base, theme.colors.foreground, row,
                                       QFont::DemiBold));
  texts->addWidget(core::ui::makeLabel(account->platform, core::ui::TextSize::sm,
                                       theme.colors.mutedForeground, row));
  // The texts take all spare width, which pushes the logout button to the far edge.
  layout->addLayout(texts, 1);
  if (_showLogout) {
    auto* logout =
        new core::ui::Button(QStringLiteral("Logout"), core::ui::ButtonVariant::secondary, row);
    QObject::connect(logout, &QAbstractButton::clicked, this,
                     [this] { core::fireAndForget(_wm.logout(), "WhatsappLoginView.logout"); });
    layout->addWidget(logout);
  }
  return row;
}

}  // namespace lumra::whatsapp
