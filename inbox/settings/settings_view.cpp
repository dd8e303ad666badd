/*
 * Runs the settings modal: it dims its whole area behind a centred card that holds a page list and
 * the page picked in it. A click on a tile only changes the selected page in _wm; the listener on
 * that value then calls rebuild(), which replaces both the tiles and the page content. _wm.init()
 * has to run before the first rebuild(), since the list comes from what it reads. Closing goes
 * through close(), which queues the owner's callback.
 */
#include "inbox/settings/settings_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "core/ui/card.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "inbox/command_bar/command_shortcut.h"
#include "inbox/settings/imessage_login_view.h"
#include "inbox/settings/module_status_view.h"
#include "inbox/settings/settings_page_tile.h"

namespace lumra::inbox {

namespace {

constexpr int kListWidth = 120;
constexpr int kPageWidth = 350;

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedWidth(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, core::ui::appTheme().colors.border);
  line->setPalette(palette);
  return line;
}

}  // namespace

// _wm takes its references from the _services member, not from the moved parameter, which relies
// on _services being declared before _wm in the class.
SettingsView::SettingsView(SettingsServices services, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      _services(std::move(services)),
      _close(std::move(close)),
      _wm(_services.aggregator, _services.analytics) {
  const auto& theme = core::ui::appTheme();
  setFocusPolicy(Qt::StrongFocus);
  auto* card = new core::ui::Card(this);
  _card = card;
  auto* row = new QHBoxLayout();
  row->setSpacing(theme.spacingPx(4));
  card->body()->addLayout(row);

  auto* listPanel = new QWidget(card);
  listPanel->setFixedWidth(kListWidth);
  _list = new QVBoxLayout(listPanel);
  _list->setContentsMargins(0, 0, 0, 0);
  row->addWidget(listPanel);
  row->addWidget(divider(card));

  auto* pagePanel = new QWidget(card);
  pagePanel->setFixedWidth(kPageWidth);
  _pageColumn = new QVBoxLayout(pagePanel);
  _pageColumn->setContentsMargins(0, 0, 0, 0);
  _pageColumn->setSpacing(theme.spacingPx(3));
  _title = core::ui::makeLabel({}, core::ui::TextSize::lg, theme.colors.foreground, pagePanel,
                               QFont::DemiBold);
  _pageColumn->addWidget(_title);
  row->addWidget(pagePanel, 1);

  _wm.init();
  _selected = _wm.selectedPage().listen([this](const SettingsPage&) { rebuild(); });
  rebuild();
}

void SettingsView::showEvent(QShowEvent* event) {
  // At once, so that Cmd+. closes the modal right after it opened.
  setFocus();
  QWidget::showEvent(event);
}

SettingsView::~SettingsView() { _selected.cancel(); }

QStringList SettingsView::pageTitles() const {
  QStringList titles;
  for (auto* tile : pageTiles()) titles << tile->text();
  return titles;
}


void SettingsView::rebuild() {
  // A tile may be the sender of the click that got here: it goes after the event.
  while (auto* item = _list->takeAt(0)) {
    if (auto* widget = item->widget()) {
      // Deferred deletion leaves the old tile alive until control returns to the event loop;
      // hiding it keeps it from showing beside the new ones.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  _tiles.clear();
  const auto selected = _wm.selectedPage().value();
  for (const auto& page : _wm.pages()) {
    auto* tile = new SettingsPageTile(settingsPageTitle(page), page == selected, _list->parentWidget());
    // The page is captured by copy because the handler outlives the vector that pages() returned
    // for this loop.
    connect(tile, &QAbstractButton::clicked, this, [this, page] {
      if (const auto* module = std::get_if<ModulesSettingsPage>(&page)) {
        _wm.selectModulesSettings(module->messengerId);
      } else {
        _wm.selectLumraSettings();
      }
    });
    _list->addWidget(tile);
    _tiles << tile;
  }
  _list->addStretch(1);

  _title->setText(settingsPageTitle(selected));
  // Null on the first call, where delete does nothing. Later, destroying the old page also takes
  // it out of the column layout.
  delete _content;
  _content = buildPage(selected);
  _pageColumn->addWidget(_content, 1);
}

QWidget* SettingsView::buildPage(const SettingsPage& page) {
  auto* parent = _title->parentWidget();
  const auto* module = std::get_if<ModulesSettingsPage>(&page);
  if (!module)
    return new LumraSettingsView(_services.appSettings, _services.auth, _services.user,
                                 _services.packageInfo, _services.images, parent);
  // May be null, so the Telegram and WhatsApp branch tests it before dereferencing. iMessage is
  // decided ahead of that test because its page needs only the contacts access.
  auto* messengerModule = _services.aggregator.getModuleByMessengerId(module->messengerId);
  if (module->messengerId == core::MessengerId::imessage)
    return new IMessageLoginView(_services.contacts, parent);
  if (messengerModule && (module->messengerId == core::MessengerId::telegram ||
                          module->messengerId == core::MessengerId::whatsapp)) {
    // Both the factory and its answer are optional: with no factory set, or a null view from it,
    // the module's status is shown instead.
    if (_services.loginViews) {
      if (auto* view = _services.loginViews(module->messengerId, true, parent)) return view;
    }
    return new ModuleStatusView(*messengerModule, parent);
  }
  return core::ui::makeLabel(QStringLiteral("Unimplemented messenger"), core::ui::TextSize::sm,
                             core::ui::appTheme().colors.mutedForeground, parent);
}

void SettingsView::close() {
  // The flag is not reset, so a second key press or click before the queued call runs does not
  // invoke the callback again.
  if (_closing) return;
  _closing = true;
  // Queued on the application: closing destroys this page.
  QMetaObject::invokeMethod(
      qApp, [close = _close, page = QPointer<QWidget>(this)] { if (page) close(); },
      Qt::QueuedConnection);
}

namespace {

// Apart from the keypad flag the modifiers must equal the command modifier exactly: the keypad's
// period counts, while adding Shift does not match.
bool isCloseKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Period &&
         (event.modifiers() & ~Qt::KeypadModifier) == kCommandModifier;
}

}  // namespace

bool SettingsView::event(QEvent* event) {
  // The same keys open the settings from the home screen: here they close it.
  if (event->type() == QEvent::ShortcutOverride && isCloseKey(static_cast<QKeyEvent&>(*event))) {
    // Accepting the override makes Qt skip the shortcut and deliver the keys as an ordinary key
    // press, which keyPressEvent() turns into close().
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
  if (isCloseKey(*event)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingsView::mousePressEvent(QMouseEvent* event) {
  if (!_card->geometry().contains(event->position().toPoint())) close();
  QWidget::mousePressEvent(event);
}

void SettingsView::resizeEvent(QResizeEvent* event) {
  // The card shrinks when the view is smaller: at 600 by 500 it becomes 600 by 400, placed at x 0
  // and y 50.
  const QSize card = kCardSize.boundedTo(size());
  _card->setGeometry(QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card));
  QWidget::resizeEvent(event);
}

void SettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 204));
}

}  // namespace lumra::inbox
