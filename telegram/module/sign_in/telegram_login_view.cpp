/*
 * Shows the Telegram sign-in as a single page that follows the authorization state held by _wm.
 * Each change reported by _wm reaches redraw, which reduces the state to a key and builds a new
 * page only when that key differs from the one shown. User input goes the other way: the field and
 * buttons call _wm, and the view waits for the resulting change instead of switching pages itself.
 */
#include "telegram/module/sign_in/telegram_login_view.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/fire_and_forget.h"
#include "core/ui/app_avatar_widget.h"
#include "core/ui/button.h"
#include "core/ui/page_replacement.h"
#include "core/ui/qr_code_view.h"
#include "core/ui/skeleton.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

namespace {

constexpr int kQrSide = 298;
constexpr int kQrMargin = 12;
constexpr int kAvatarSize = 48;
constexpr int kGap = 12;

// User names "ann" and "bob" become "@ann @bob"; without any the result is an empty string.
QString userNamesOf(const nlohmann::json& user) {
  QStringList names;
  for (const auto& name : td::objectAt(user, {"usernames", "active_usernames"}))
    if (name.is_string()) names << "@" + QString::fromStdString(name.get<std::string>());
  return names.join(' ');
}

// What a state shows, as a key: the same key needs no new page.
QString keyOf(const std::optional<AuthorizationState>& state, bool hasUser) {
  // A separate key from the indexed ones below: no state has arrived yet.
  if (!state) return QStringLiteral("loading");
  return std::visit(
      [hasUser](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        // The link is part of the key, so a renewed link draws a new code. The password hint and
        // the refusal message are included for the same reason.
        if constexpr (std::is_same_v<S, AuthorizationStateReadyToScanQr>)
          return "qr:" + QString::fromStdString(s.link);
        if constexpr (std::is_same_v<S, AuthorizationStateWaitingPassword>)
          return "password:" + QString::fromStdString(s.passwordHint);
        // The state stays the same when the user's data arrives; the two keys make the placeholder
        // row give way to the real one.
        if constexpr (std::is_same_v<S, AuthorizationStateReady>)
          return hasUser ? QStringLiteral("account") : QStringLiteral("account-loading");
        if constexpr (std::is_same_v<S, AuthorizationStateParametersRefused>)
          return "refused:" + QString::fromStdString(s.message);
        // The remaining states show fixed texts, so their position in the variant is enough. The
        // visitor receives the bare alternative, which has to be wrapped again to ask for its
        // index.
        return QString::number(AuthorizationState(s).index());
      },
      *state);
}

}  // namespace

TelegramLoginView::TelegramLoginView(core::ChatModulesAggregator& aggregator,
                                     core::AnalyticsRepository& analytics, bool showLogoutButton,
                                     QWidget* parent)
    : QWidget(parent), _wm(aggregator, analytics, this), _showLogoutButton(showLogoutButton) {
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  // Listening starts before initState so that a change made during it is not missed. The redraw
  // after it puts up the first page even if nothing was reported, and costs little if the page is
  // already there.
  _changes = _wm.addListener([this] { redraw(); });
  _wm.initState();
  redraw();
}

TelegramLoginView::~TelegramLoginView() {
  _wm.dispose();
}

void TelegramLoginView::redraw() {
  const QString shown =
      _wm.states() ? keyOf(_wm.state(), _wm.user().has_value()) : QStringLiteral("restart");
  // With an unchanged key the page stays, and only the button follows the password. Rebuilding on
  // each typed character would take the cursor and the shown or hidden state from the field.
  if (shown == _shown && _page) {
    if (_submit) _submit->setEnabled(!_wm.password().isEmpty());
    return;
  }
  _shown = shown;
  // Both point into the page about to be replaced. They stay null unless the new page is the
  // password form, which sets them again.
  _passwordField = nullptr;
  _submit = nullptr;
  // Built first: the build sets the field.
  QWidget* next = buildPage();
  core::ui::replacePage(*_column, _page, next, _passwordField);
}

QWidget* TelegramLoginView::buildText(const QString& text, bool small) {
  const auto& theme = core::ui::appTheme();
  auto* label = core::ui::makeLabel(text, small ? core::ui::TextSize::sm : core::ui::TextSize::base,
                                    theme.colors.foreground, this);
  label->setWordWrap(true);
  return label;
}

// Picks the page for the state. What a page shows from its state also belongs in keyOf, since
// otherwise a change in it draws nothing new.
QWidget* TelegramLoginView::buildPage() {
  if (!_wm.states()) return buildText(QStringLiteral("Plase, restart the app to continue"));
  const auto state = _wm.state();
  if (!state) return buildText(QStringLiteral("Loading..."));
  return std::visit(
      [this](const auto& s) -> QWidget* {
        using S = std::decay_t<decltype(s)>;
        // The branches are chosen at compile time because they read fields, such as link, that the
        // other alternatives lack.
        if constexpr (std::is_same_v<S, AuthorizationStateLoading>) {
          return buildText(QStringLiteral("Loading..."));
        } else if constexpr (std::is_same_v<S, AuthorizationStateRequestingQr>) {
          return buildText(QStringLiteral("Requesting QR..."));
        } else if constexpr (std::is_same_v<S, AuthorizationStateReadyToScanQr>) {
          auto* box = new QWidget(this);
          auto* row = new QHBoxLayout(box);
          row->setContentsMargins(0, 0, 0, 0);
          // Equal stretches on both sides keep the code centred at its fixed size.
          row->addStretch(1);
          row->addWidget(
              new core::ui::QrCodeView(QString::fromStdString(s.link), kQrSide, kQrMargin, box));
          row->addStretch(1);
          return box;
        } else if constexpr (std::is_same_v<S, AuthorizationStateWaitingPassword>) {
          return buildPasswordForm(s);
        } else if constexpr (std::is_same_v<S, AuthorizationStateReady>) {
          return buildAccountRow();
        } else if constexpr (std::is_same_v<S, AuthorizationStateLogOut>) {
          return buildText(QStringLiteral("Logging Out..."), true);
        } else if constexpr (std::is_same_v<S, AuthorizationStateClosed>) {
          return buildText(QStringLiteral("Closed. Try to reopen the app"));
        } else {
          // Takes whichever alternative is not named above and reads its message, so a new state
          // without such a field fails to compile here.
          return buildText("Telegram refused this build's settings: " +
                           QString::fromStdString(s.message));
        }
      },
      *state);
}

// Builds the form from the hint in the state and the password kept in _wm, and leaves the field
// and the button in members for redraw.
QWidget* TelegramLoginView::buildPasswordForm(const AuthorizationStateWaitingPassword& state) {
  auto* form = new QWidget(this);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  _passwordField = new QLineEdit(form);
  _passwordField->setObjectName(QStringLiteral("telegram-login-password-field"));
  const QString hint = QString::fromStdString(state.passwordHint);
  // A hint "dog" gives "Your Telegram password (dog)"; an empty hint adds no brackets.
  _passwordField->setPlaceholderText(hint.isEmpty() ? QStringLiteral("Your Telegram password")
                                                    : "Your Telegram password (" + hint + ")");
  _passwordField->setEchoMode(QLineEdit::Password);
  // Set before textChanged is connected, so that filling in the kept password is not reported back
  // as typing.
  _passwordField->setText(_wm.password());
  auto* toggle = _passwordField->addAction(QIcon(), QLineEdit::TrailingPosition);
  toggle->setText(QStringLiteral("Show"));
  // The label names what the next click does, so it changes together with the echo mode. The field
  // is the connection's context, which ends the connection when the field is destroyed.
  QObject::connect(toggle, &QAction::triggered, _passwordField, [field = _passwordField, toggle] {
    const bool hidden = field->echoMode() == QLineEdit::Password;
    field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    toggle->setText(hidden ? QStringLiteral("Hide") : QStringLiteral("Show"));
  });
  // Every edit goes to _wm, which holds the password that redraw and the submit button look at.
  QObject::connect(_passwordField, &QLineEdit::textChanged, this,
                   [this](const QString& text) { _wm.onPasswordChanged(text); });
  QObject::connect(_passwordField, &QLineEdit::returnPressed, this, [this] {
    core::fireAndForget(_wm.onPasswordSubmitted(), "TelegramLoginView submit");
  });
  column->addWidget(_passwordField);

  _submit =
      new core::ui::Button(QStringLiteral("Submit"), core::ui::ButtonVariant::secondary, form);
  // A password kept from before makes the button usable at once; after that redraw updates it.
  _submit->setEnabled(!_wm.password().isEmpty());
  QObject::connect(_submit, &QAbstractButton::clicked, this, [this] {
    core::fireAndForget(_wm.onPasswordSubmitted(), "TelegramLoginView submit");
  });
  column->addWidget(_submit, 0, Qt::AlignLeft);
  return form;
}

// Draws the signed-in user, or a row of the same layout with placeholders until the user has
// loaded.
QWidget* TelegramLoginView::buildAccountRow() {
  const auto& theme = core::ui::appTheme();
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kGap);
  // Created without a parent; addLayout below hands it to the row.
  auto* texts = new QVBoxLayout;
  const auto& user = _wm.user();
  if (user) {
    const QString name = DisplayUserName::displayName(*user);
    layout->addWidget(new core::ui::AppAvatarWidget(_wm.avatar(), name, kAvatarSize, false, row));
    texts->addWidget(core::ui::makeLabel(name, core::ui::TextSize::base, theme.colors.foreground,
                                         row, QFont::DemiBold));
    texts->addWidget(core::ui::makeLabel(userNamesOf(*user), core::ui::TextSize::sm,
                                         theme.colors.mutedForeground, row));
  } else {
    layout->addWidget(
        new core::ui::AppAvatarWidget(std::nullopt, QString(), kAvatarSize, false, row));
    // The placeholders get a sample text and the base font, the size the loaded name is drawn in.
    const QFont font = theme.typography.font(core::ui::TextSize::base);
    texts->addWidget(new core::ui::Skeleton(QStringLiteral("Loading..."), font, row));
    texts->addWidget(new core::ui::Skeleton(QStringLiteral("Loading..."), font, row));
  }
  // The stretch gives the texts the spare width and pushes the button to the far end.
  layout->addLayout(texts, 1);
  // Until the user has loaded the row offers "Logout" wherever it shows.
  if (!user || _showLogoutButton) {
    auto* logout =
        new core::ui::Button(QStringLiteral("Logout"), core::ui::ButtonVariant::secondary, row);
    QObject::connect(logout, &QAbstractButton::clicked, this,
                     [this] { core::fireAndForget(_wm.logout(), "TelegramLoginView logout"); });
    layout->addWidget(logout);
  }
  return row;
}

}  // namespace lumra::telegram
