/*
 * Lays out the sign-in page and tries to leave it whenever the authentication status changes.
 * AuthView builds title, pitch and sign-in blocks in its constructor, but starts its AuthViewWm
 * only on the first show. From then on the status subscription drives navigation, until the
 * destructor cancels it. The helper functions return layouts without a parent, which the caller
 * must add to its own, while their widgets already belong to the page.
 */
#include "core/start/auth_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <numbers>

#include "core/assets/asset_images.h"
#include "core/auth/auth_repository.h"
#include "core/routing/app_routes.h"
#include "core/routing/router.h"
#include "core/start/google_sign_in_row.h"
#include "core/ui/press_effect.h"
#include "core/ui/raw_messenger_icon.h"
#include "core/ui/text_style.h"
#include "core/ui/widget_opacity.h"

namespace lumra::core {

AuthViewWm::AuthViewWm(AuthRepository& authRepository, const QWidget& view)
    : _authRepository(authRepository), _view(view) {}

void AuthViewWm::init() {
  // The status may have been settled before this page appeared, so one attempt is made without
  // waiting for a change.
  onAuthStatusChanged();
  // The callback captures this, so dispose must cancel the subscription before the object goes
  // away.
  _statusSubscription =
      _authRepository.authStatus().listen([this](AuthenticationStatus) { onAuthStatusChanged(); });
}

void AuthViewWm::dispose() {
  _statusSubscription.cancel();
}

void AuthViewWm::onAuthStatusChanged() {
  // Passing the guard replaces this page, so not from inside the status listeners.
  router().navigateLater(routing::kChatsRoute);
}

routing::Router& AuthViewWm::router() {
  // Looked up on first use and not in the constructor, which receives the view while it is still
  // being constructed.
  if (!_router) _router = &routing::Router::of(&_view);
  return *_router;
}

namespace {

constexpr int kAppIconSize = 64;
constexpr int kFeatureIconSize = 20;
constexpr int kMarkSize = 16;
constexpr qreal kFeatureOpacity = 0.9;
constexpr qreal kIconPressedScale = 0.95;
// In radians: pi / 10 is 18 degrees.
constexpr qreal kIconTilt = std::numbers::pi / 10;

struct Feature {
  // A reference, so the icon must outlive the Feature; the array in pitch lasts only for that
  // call.
  const SvgGenImage& icon;
  const char* text;
  // The line that says all messengers are in one place shows their marks.
  bool messengerMarks = false;
};

QWidget* messengerMarks(QWidget* parent) {
  auto* marks = new QWidget(parent);
  auto* row = new QHBoxLayout(marks);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // The icons are created without a parent; adding them to a layout installed on marks makes marks
  // their owner. The colours read as 0xAARRGGBB, so the leading FF means opaque.
  row->addWidget(
      new ui::RawMessengerIcon(MessengerId::imessage, QColor::fromRgba(0xFF19CB38), kMarkSize));
  row->addWidget(
      new ui::RawMessengerIcon(MessengerId::whatsapp, QColor::fromRgba(0xFF2AAE3D), kMarkSize));
  row->addWidget(
      new ui::RawMessengerIcon(MessengerId::telegram, QColor::fromRgba(0xFF249CD7), kMarkSize));
  return marks;
}

QWidget* featureLine(const Feature& feature, QWidget* parent) {
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* icon = new QLabel(line);
  icon->setPixmap(feature.icon.svg(QSize(kFeatureIconSize, kFeatureIconSize)));
  row->addWidget(icon);
  row->addWidget(
      ui::makeLabel(feature.text, ui::TextSize::base, ui::appTheme().colors.foreground, line));
  if (feature.messengerMarks) row->addWidget(messengerMarks(line));
  // Takes up the spare width, so icon, text and marks stay together at the left.
  row->addStretch();
  ui::setWidgetOpacity(line, kFeatureOpacity);
  return line;
}

QLayout* pitch(QWidget* page) {
  const auto& colors = ui::appTheme().colors;
  auto* block = new QVBoxLayout();
  block->setSpacing(32);
  // The page is passed as parent because a layout cannot own widgets.
  block->addWidget(ui::makeLabel("Lumra is the most productive way to use messengers.",
                                 ui::TextSize::lg, colors.foreground, page));
  auto* list = new QVBoxLayout();
  list->setSpacing(24);
  namespace icons = assets::icons::auth;
  // Only the first entry sets messengerMarks; the others leave it out and get false.
  const Feature features[] = {
      {icons::inbox, "All your messages in one place", true},
      {icons::folderOpen, "Split inboxes to organize messages by project"},
      {icons::circleCheck, "Messages are only marked read when you want them to be read"},
      {icons::users,
       "A lightweight personal CRM to never forget a single detail about your connections"},
      {icons::command, "Command Bar & Shortcuts"},
      {icons::clock, "Reminders & Send Later"},
  };
  for (const auto& feature : features) list->addWidget(featureLine(feature, page));
  block->addLayout(list);
  return block;
}

QLayout* signIn(AuthRepository& authRepository, QWidget* page) {
  auto* block = new QVBoxLayout();
  block->setSpacing(16);
  // Without an alignment the row would be given the full width of the column.
  block->addWidget(new GoogleSignInRow(authRepository, page), 0, Qt::AlignLeft);
  block->addWidget(
      ui::makeLabel("🔒 All your messages are end-to-end encrypted and stored on device.\n"
                    "By continuing, you’re accepting our privacy policy and terms of use.",
                    ui::TextSize::xs, ui::appTheme().colors.mutedForeground, page));
  return block;
}

}  // namespace

QLayout* lumraTitleRow(QWidget* page) {
  auto* row = new QHBoxLayout();
  row->setSpacing(20);
  auto* icon = new QLabel(page);
  // Fits the image into a 64 by 64 box without distorting it: one of 1024 by 512 becomes 64 by 32.
  icon->setPixmap(QPixmap::fromImage(assets::images::lumraIcon.image().scaled(
      kAppIconSize, kAppIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  new ui::PressEffect(icon, kIconPressedScale, kIconTilt);
  row->addWidget(icon);
  row->addWidget(ui::makeLabel("Lumra", ui::TextSize::x3l, ui::appTheme().colors.foreground, page,
                               QFont::Bold));
  row->addStretch();
  return row;
}

AuthView::AuthView(AuthRepository& authRepository, QWidget* parent)
    : QWidget(parent), _wm(authRepository, *this) {
  auto* outer = new QHBoxLayout(this);
  auto* column = new QVBoxLayout();
  // Blocks spread evenly: equal room above, between and below.
  column->addStretch();
  column->addLayout(lumraTitleRow(this));
  column->addStretch();
  column->addLayout(pitch(this));
  column->addStretch();
  column->addLayout(signIn(authRepository, this));
  column->addStretch();
  // Together with the stretch after the column, this centres it horizontally.
  outer->addStretch();
  outer->addLayout(column);
  outer->addStretch();
}

AuthView::~AuthView() {
  // Runs while _wm and the widget base still exist, so no status change can reach a half-destroyed
  // page.
  _wm.dispose();
}

void AuthView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the page is shown again; the flag keeps init from subscribing
  // and navigating a second time.
  if (_shown) return;
  _shown = true;
  _wm.init();
}

}  // namespace lumra::core
