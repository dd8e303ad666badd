/*
 * Builds the first-run page in its constructor: a scrollable, centred column with the title, the
 * accordion, the start button and a privacy note. State lives in the view model _wm. Its ready
 * flags drive the checks in the accordion headers, while header toggles, the iMessage step and the
 * start button report back to it. The model is started last, once the headers listen to the flags.
 */
#include "inbox/quick_setup/quick_setup_view.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/start/auth_view.h"
#include "core/ui/button.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "core/ui/widget_opacity.h"
#include "inbox/quick_setup/imessage_quick_setup_view.h"
#include "inbox/quick_setup/permission_card.h"
#include "inbox/settings/module_status_view.h"

namespace lumra::inbox {

namespace {

constexpr int kAccordionWidth = 400;
constexpr qreal kAddAccountsOpacity = 0.8;

const char kPrivacyNote[] =
    "🔒 All your messages are end-to-end encrypted and stored on device.\n"
    "Lumra uses proprietary libraries to read and send messages locally.\n"
    "They’ll _never_ be seen by our servers.";

}  // namespace

// The close function given to the model does not run at once but from the event loop, after the
// button's click handler has returned. The QPointer turns null if the page is destroyed before
// that, and close is then skipped.
QuickSetupView::QuickSetupView(QuickSetupServices services, std::function<void()> close,
                               QWidget* parent)
    : QWidget(parent),
      _wm(services.analytics, services.onboarding, services.aggregator,
          [this, close = std::move(close)] {
            // Queued on the application: closing destroys this page.
            QMetaObject::invokeMethod(
                qApp, [close, page = QPointer<QWidget>(this)] { if (page) close(); },
                Qt::QueuedConnection);
          }) {
  const auto& theme = core::ui::appTheme();
  const auto& colors = theme.colors;
  // A window too short for the open entry, such as a QR code, scrolls rather than clips it.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content grow with the viewport, so the stretches in the column have spare height to
  // share; when the window is shorter than the content's minimum, the area scrolls instead.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll);
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(scroll);
  auto* outer = new QHBoxLayout(content);
  // Once this column belongs to content's layout, widgets added to it are reparented to content,
  // although they are created with the page as parent.
  auto* column = new QVBoxLayout();
  outer->addStretch();
  outer->addLayout(column);
  outer->addStretch();

  // Three blocks spread evenly over the height.
  column->addStretch();
  column->addLayout(core::lumraTitleRow(this));
  column->addStretch();
  column->addWidget(core::ui::makeLabel(QStringLiteral("Welcome to Lumra. Let’s quickly set you up!"),
                                        core::ui::TextSize::lg, colors.foreground, this));
  column->addSpacing(theme.spacingPx(4));
  column->addWidget(buildAccordion(services));
  column->addStretch();

  auto* addMore = core::ui::makeLabel(QStringLiteral("Add more accounts"), core::ui::TextSize::sm,
                                      colors.foreground, this);
  core::ui::setWidgetOpacity(addMore, kAddAccountsOpacity);
  column->addWidget(addMore, 0, Qt::AlignHCenter);
  column->addWidget(core::ui::makeLabel(QStringLiteral("or"), core::ui::TextSize::xs,
                                        colors.mutedForeground, this),
                    0, Qt::AlignHCenter);
  auto* start = new core::ui::Button(QStringLiteral("Start using Lumra"),
                                     core::ui::ButtonVariant::primary, this);
  connect(start, &QAbstractButton::clicked, this, [this] { _wm.startUsingLumra(); });
  column->addWidget(start, 0, Qt::AlignHCenter);
  auto* note = core::ui::makeLabel(QString::fromUtf8(kPrivacyNote), core::ui::TextSize::xs,
                                   colors.foreground, this);
  note->setAlignment(Qt::AlignHCenter);
  column->addWidget(note, 0, Qt::AlignHCenter);
  column->addStretch();
  // Comes after the layout has been set on content, as QScrollArea requires for the widget to show
  // properly.
  scroll->setWidget(content);

  // A module that is ready by now sets its flag here, and the header already listening shows the
  // check.
  _wm.init();
}

// Ends the module status subscriptions first. The members then go in reverse order of declaration,
// so _flags drops its listeners before _wm and its notifiers are destroyed, and the headers they
// capture live until the QWidget base deletes its children.
QuickSetupView::~QuickSetupView() { _wm.dispose(); }

// Adds a header and a body for each entry, in table order, which is also the order of headers().
// The entries open and close independently, so several can be open at once.
QWidget* QuickSetupView::buildAccordion(const QuickSetupServices& services) {
  auto* accordion = new QWidget(this);
  accordion->setFixedWidth(kAccordionWidth);
  auto* items = new QVBoxLayout(accordion);
  items->setContentsMargins(0, 0, 0, 0);
  const struct {
    core::MessengerId messengerId;
    const char* title;
    bool expanded;
  } entries[] = {
      {core::MessengerId::imessage, "iMessage", true},
      {core::MessengerId::whatsapp, "WhatsApp", false},
      {core::MessengerId::telegram, "Telegram", false},
  };
  for (const auto& entry : entries) {
    auto* header = new MessengerReadyStatus(QString::fromUtf8(entry.title), accordion);
    QWidget* body = nullptr;
    if (entry.messengerId == core::MessengerId::imessage) {
      body = _imessageStep = new ImessageQuickSetupView(
          services.aggregator, services.contacts, [this] { _wm.onImessageModuleReady(); }, accordion);
    } else if (auto* module = services.aggregator.getModuleByMessengerId(entry.messengerId)) {
      // A login view is preferred; if there is no factory, or it returns null for this messenger,
      // the module's status view takes its place.
      if (services.loginViews) body = services.loginViews(entry.messengerId, false, accordion);
      if (!body) body = new ModuleStatusView(*module, accordion);
    } else {
      // Without a module the header still appears, over an empty body, so the code below can rely
      // on body not being null.
      body = new QWidget(accordion);
    }
    // Set before toggled is connected, so opening iMessage at the start is not reported as a
    // selection by the user.
    header->setChecked(entry.expanded);
    body->setVisible(entry.expanded);
    connect(header, &QAbstractButton::toggled, this,
            [this, body, messengerId = entry.messengerId](bool expanded) {
              body->setVisible(expanded);
              _wm.onMessengerSelected(messengerId, expanded);
            });
    auto& ready = _wm.ready(entry.messengerId);
    _flags.push_back(ready.listen([header](bool on) { header->setReady(on); }));
    // Shows the flag's present value, without relying on listen to deliver it.
    header->setReady(ready.value());
    _headers.push_back(header);
    items->addWidget(header);
    items->addWidget(body);
  }
  return accordion;
}

void QuickSetupView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), core::ui::appTheme().colors.background);
}

}  // namespace lumra::inbox
