/*
 * Switches one layout slot between a progress page and the sign-in view, driven by the module's
 * status. Both the constructor and the status subscription go through follow(), which builds the
 * page that is due and deletes the other. At most one of the two exists at a time, and the null
 * pointers tell which.
 */
#include "telegram/module/sign_in/telegram_safe_login_view.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "telegram/module/sign_in/telegram_login_view.h"
#include "telegram/module/tg_chat_module.h"

namespace lumra::telegram {

namespace {
// The bar counts in whole steps, so a progress of 0.25 becomes 250.
constexpr int kProgressSteps = 1000;
constexpr int kProgressWidth = 200;
constexpr int kSafeLoginGap = 12;
}  // namespace

TelegramSafeLoginView::TelegramSafeLoginView(core::ChatModulesAggregator& aggregator,
                                             core::AnalyticsRepository& analytics,
                                             bool showLogoutButton, QWidget* parent)
    : QWidget(parent),
      _aggregator(aggregator),
      _analytics(analytics),
      _module(aggregator.getModule<TgChatModule>()),
      _showLogoutButton(showLogoutButton) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  _status = _module.status().listen([this](core::ChatModuleStatus status) { follow(status); });
  _initProgress = _module.initProgress().listen([this](double progress) {
    // Progress may still be reported while the sign-in view shows, when there is no bar.
    if (_progressBar)
      _progressBar->setValue(qRound(std::clamp(progress, 0.0, 1.0) * kProgressSteps));
  });
  // Builds the first page from the status already held, without waiting for a change.
  follow(_module.status().value());
}

TelegramSafeLoginView::~TelegramSafeLoginView() = default;

void TelegramSafeLoginView::clear() {
  // Takes the bar along as its child, hence `_progressBar` is only reset below and not deleted.
  delete _progress;
  delete _login;
  _progress = nullptr;
  _progressBar = nullptr;
  _login = nullptr;
}

void TelegramSafeLoginView::follow(core::ChatModuleStatus status) {
  if (status == core::ChatModuleStatus::initing) {
    // A repeated initing keeps the present bar and its value.
    if (_progress) return;
    clear();
    _progress = new QWidget(this);
    auto* column = new QVBoxLayout(_progress);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSafeLoginGap);
    column->addWidget(core::ui::makeLabel(QStringLiteral("Downloading required components..."),
                                          core::ui::TextSize::base,
                                          core::ui::appTheme().colors.foreground, _progress));
    _progressBar = new QProgressBar(_progress);
    _progressBar->setRange(0, kProgressSteps);
    _progressBar->setTextVisible(false);
    _progressBar->setFixedWidth(kProgressWidth);
    // A page opened midway starts at the progress reached so far: 0.45 shows as 450.
    _progressBar->setValue(
        qRound(std::clamp(_module.initProgress().value(), 0.0, 1.0) * kProgressSteps));
    column->addWidget(_progressBar, 0, Qt::AlignLeft);
    layout()->addWidget(_progress);
    return;
  }
  // Changes among the other statuses, such as unauthorized to ready, keep the same view and what
  // was typed in it.
  if (_login) return;
  clear();
  _login = new TelegramLoginView(_aggregator, _analytics, _showLogoutButton, this);
  layout()->addWidget(_login);
}

}  // namespace lumra::telegram
