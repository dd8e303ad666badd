/*
 * Ties the stored settings to a column of switches and shows the app's version. One table of
 * label, getter and setter drives it: the constructor builds a row per entry, a click writes
 * through the setter, and a change in the repository runs refresh, which reads the getters back
 * into the rows. The window model holds the subscription and the version text and reaches refresh
 * through the callback given to init.
 */
#include "inbox/settings/lumra_settings_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/switch_row.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "inbox/settings/lumra_login_widget.h"

namespace lumra::inbox {

using core::AppSettingsRepository;

LumraSettingsViewWm::LumraSettingsViewWm(AppSettingsRepository& appSettings,
                                         PackageInfoReader packageInfo)
    : _appSettings(appSettings), _packageInfo(std::move(packageInfo)) {}

void LumraSettingsViewWm::init(std::function<void()> changed) {
  _settings = _appSettings.addListener(changed);
  try {
    const auto info = _packageInfo();
    _versionText = info.version + QLatin1Char('+') + info.buildNumber;
  } catch (const std::exception&) {
    // An unreadable version costs only its line; the exception stops here so that the page still
    // opens.
    _versionText.clear();
  }
  // Runs once without any change, so that the view picks up the version text just read.
  changed();
}

// refresh pairs entry i with row i, so the rows have to be built from this table, one per entry
// and in the same order.
const std::vector<LumraSettingsView::Toggle>& LumraSettingsView::toggles() {
  static const std::vector<Toggle> toggles{
      {"Check Spelling While Typing", &AppSettingsRepository::checkSpellingWhileTyping,
       &AppSettingsRepository::setCheckSpellingWhileTyping},
      {"Check Grammar With Spelling", &AppSettingsRepository::checkGrammarWithSpelling,
       &AppSettingsRepository::setCheckGrammarWithSpelling},
      {"Correct Spelling Automatically", &AppSettingsRepository::correctSpellingAutomatically,
       &AppSettingsRepository::setCorrectSpellingAutomatically},
      {"Always show origin messenger icons in chat list",
       &AppSettingsRepository::showMessengerIconAlways,
       &AppSettingsRepository::setShowMessengerIconAlways},
  };
  return toggles;
}

LumraSettingsView::LumraSettingsView(AppSettingsRepository& appSettings,
                                     core::AuthRepository& auth, core::UserRepository& user,
                                     PackageInfoReader packageInfo, core::ImageCache* images,
                                     QWidget* parent)
    : QWidget(parent), _wm(appSettings, std::move(packageInfo)) {
  const auto& theme = core::ui::appTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme.spacingPx(2));
  column->addWidget(new LumraLoginWidget(auth, user, images, this));
  column->addSpacing(theme.spacingPx(2));
  column->addWidget(core::ui::makeLabel(QStringLiteral("Spelling and Grammar"),
                                        core::ui::TextSize::sm, theme.colors.foreground, this,
                                        QFont::DemiBold));
  for (const auto& toggle : toggles()) {
    // The stored value goes in before the signal is connected, so building a row writes nothing
    // back.
    auto* row = new core::ui::SwitchRow(QString::fromUtf8(toggle.label), {},
                                        (appSettings.*toggle.get)(), this);
    // The longest label takes two lines in the page's narrow column.
    for (auto* label : row->findChildren<QLabel*>()) label->setWordWrap(true);
    connect(row->toggle(), &QAbstractButton::toggled, this, [this, set = toggle.set](bool on) {
      (_wm.appSettings().*set)(on);
    });
    _rows.push_back(row);
    column->addWidget(row);
  }
  _version = core::ui::makeLabel({}, core::ui::TextSize::xs, theme.colors.mutedForeground, this);
  column->addWidget(_version);
  column->addStretch(1);
  // Has to come last: init calls refresh before it returns, and refresh uses the rows and the
  // version label.
  _wm.init([this] { refresh(); });
}

// `_wm` is declared first and so destroyed last, after `_rows`. Cancelling here keeps a settings
// change from reaching refresh in between.
LumraSettingsView::~LumraSettingsView() { _wm.dispose(); }

void LumraSettingsView::refresh() {
  // A switch always shows the stored value, whoever changed it.
  for (size_t i = 0; i < _rows.size(); ++i) {
    const bool stored = (_wm.appSettings().*toggles()[i].get)();
    if (_rows[i]->isChecked() != stored) {
      // Without the blocker, setChecked would emit toggled and send the value just read back
      // through the setter.
      const QSignalBlocker quiet(_rows[i]->toggle());
      _rows[i]->toggle()->setChecked(stored);
    }
  }
  _version->setText(QStringLiteral("App version: ") + _wm.versionText());
  _version->setVisible(!_wm.versionText().isEmpty());
}

}  // namespace lumra::inbox
