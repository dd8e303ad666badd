/*
 * Builds one window that shows the app's widgets side by side in fixed states, each group in a
 * titled cell of a two-column grid. buildGallery makes a cell with `section` and hands its empty
 * body to a builder function, which installs a layout there and fills it. States that need input,
 * such as hover, a pressed button, overscroll and a text selection, are not set while building:
 * the builders only give those widgets object names, and stageGallery finds them by name and
 * drives them with events or setters. It must therefore run after buildGallery, on the widget that
 * returned, and the names must match on both sides.
 */
#include "gallery.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTextEdit>
#include <QWheelEvent>

#include "core/future_notifier.h"
#include "core/ui/app_avatar_widget.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/default_avatar_icons.h"
#include "core/ui/desktop_text_selection_controls.h"
#include "core/ui/edit_avatar_widget.h"
#include "core/ui/future_notifier_builder.h"
#include "core/ui/hover_widget.h"
#include "core/ui/key_caption.h"
#include "core/ui/menu.h"
#include "core/ui/popover.h"
#include "core/ui/resilient_scroll_behavior.h"
#include "core/ui/skeleton.h"
#include "core/ui/stacked_row.h"
#include "core/ui/switch_row.h"
#include "core/ui/text_style.h"
#include "core/ui/toast.h"
#include "core/ui/tooltip.h"
#include "core/uncaught_errors.h"

namespace lumra::testing {

using namespace core::ui;

namespace {

const Theme& theme() {
  return appTheme();
}

// Returns the body without a layout, because a widget holds one layout only and the builder
// function brings its own. The grid takes over the box, and the stretch below the body keeps the
// content at the top when the neighbouring cell is taller.
QWidget* section(QGridLayout* grid, int row, int column, const QString& title, int columnSpan = 1) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme().spacingPx(3));
  layout->addWidget(
      makeLabel(title, TextSize::xs, theme().colors.mutedForeground, box, QFont::DemiBold));
  auto* body = new QWidget(box);
  layout->addWidget(body);
  layout->addStretch();
  grid->addWidget(box, row, column, 1, columnSpan, Qt::AlignTop);
  return body;
}

// With a null parent the layout stays free, to be nested through addLayout; widgets added before
// that get their parent widget once the layout is attached.
QHBoxLayout* row(QWidget* parent, int spacing = 3) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme().spacingPx(spacing));
  if (parent) parent->setLayout(layout);
  return layout;
}

QVBoxLayout* column(QWidget* parent, int spacing = 3) {
  auto* layout = new QVBoxLayout(parent);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme().spacingPx(spacing));
  return layout;
}

QIcon paintedIcon(void (*paint)(QPainter&, const QRectF&)) {
  QPixmap pixmap(32, 32);
  // 32 pixels at ratio 2 make a 16 by 16 logical area, so the 14 by 14 rectangle leaves a margin
  // of 1 on each side. The ratio must be set before the painter starts, as the painter takes its
  // scale from it.
  pixmap.setDevicePixelRatio(2);
  // A new pixmap has undefined contents, so it is cleared before the icon is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paint(painter, QRectF(1, 1, 14, 14));
  return QIcon(pixmap);
}

// The button has no parent yet; the layout it is added to gives it one.
Button* button(const QString& text, ButtonVariant variant, ButtonSize size = ButtonSize::normal) {
  auto* b = new Button(text, variant);
  b->setButtonSize(size);
  return b;
}

void buttons(QWidget* body) {
  auto* layout = column(body);
  auto* looks = row(nullptr);
  looks->addWidget(button("Primary", ButtonVariant::primary));
  looks->addWidget(button("Secondary", ButtonVariant::secondary));
  looks->addWidget(button("Ghost", ButtonVariant::ghost));
  looks->addWidget(button("Link", ButtonVariant::link));
  looks->addWidget(button("Destructive", ButtonVariant::destructive));
  looks->addStretch();
  layout->addLayout(looks);
  auto* states = row(nullptr);
  auto* pressed = button("Pressed", ButtonVariant::primary);
  // stageGallery looks this button up by name to hold it down.
  pressed->setObjectName("pressed");
  states->addWidget(pressed);
  auto* disabled = button("Disabled", ButtonVariant::secondary);
  disabled->setEnabled(false);
  states->addWidget(disabled);
  states->addWidget(button("Compact", ButtonVariant::secondary, ButtonSize::compact));
  auto* withIcon = button("Edit", ButtonVariant::ghost, ButtonSize::compact);
  withIcon->setIcon(paintedIcon(&paintEditIcon));
  states->addWidget(withIcon);
  auto* iconOnly = button({}, ButtonVariant::secondary, ButtonSize::icon);
  iconOnly->setIcon(paintedIcon(&paintPersonalDefaultIcon));
  states->addWidget(iconOnly);
  states->addStretch();
  layout->addLayout(states);
}

void card(QWidget* body) {
  auto* layout = column(body);
  auto* c = new Card;
  c->body()->addWidget(makeLabel("Connect your account", TextSize::lg,
                                 theme().colors.cardForeground, c, QFont::DemiBold));
  auto* text = makeLabel("We will use your account details to correctly display you in the chats",
                         TextSize::sm, theme().colors.mutedForeground, c);
  // Wrapping lets the sentence follow the card's width; on one line it would set the minimum width
  // of the whole grid column.
  text->setWordWrap(true);
  c->body()->addWidget(text);
  auto* actions = row(nullptr, 2);
  // The stretch comes first, which pushes both buttons to the right edge.
  actions->addStretch();
  actions->addWidget(button("Skip", ButtonVariant::ghost));
  actions->addWidget(button("Continue with Google", ButtonVariant::primary));
  c->body()->addSpacing(theme().spacingPx(2));
  c->body()->addLayout(actions);
  layout->addWidget(c);
}

// Shows a menu with its sub-menu open by placing two panels next to each other as ordinary
// widgets, so nothing has to be popped up or clicked.
void menus(QWidget* body) {
  auto* layout = row(body, 1);
  std::vector<MenuItem> items = {
      {.label = "Reply", .shortcut = "R"},
      {.label = "Remind me", .shortcut = "H", .icon = paintedIcon(&paintEditIcon)},
      {.label = "Move to", .children = {{.label = "Important"}, {.label = "Work"}}},
      {.label = "Send Now", .enabled = false},
      MenuItem::divider(),
      {.label = "Delete message", .destructive = true},
  };
  auto* root = new MenuPanel(items);
  // Index 2 is "Move to", the item with children. The highlight, the sub-menu's items and the
  // vertical position below all use that index, so reordering `items` means changing all three.
  root->setHighlighted(2);
  auto* sub = new MenuPanel(items[2].children);
  sub->setHighlighted(0);
  layout->addWidget(root, 0, Qt::AlignTop);
  // Where an open sub-menu sits: 8 right of the menu, 4 above its item.
  const int top = root->itemRect(2).top() - 4;
  auto* subColumn = new QVBoxLayout;
  subColumn->addSpacing(top - MenuPanel::shadowMargin() + MenuPanel::shadowMargin());
  subColumn->addWidget(sub);
  subColumn->addStretch();
  // Each panel has a shadow margin on the side facing the other, so both are taken off the visible
  // gap of 8. With margins above 4 the spacing becomes negative.
  layout->addSpacing(8 - 2 * MenuPanel::shadowMargin());
  layout->addLayout(subColumn);
  layout->addStretch();
}

void popoverAndTooltip(QWidget* body) {
  auto* layout = row(body, 6);
  auto* content = new QWidget;
  auto* contentLayout = column(content, 2);
  contentLayout->addWidget(makeLabel("Spelling", TextSize::sm, theme().colors.popoverForeground,
                                     content, QFont::DemiBold));
  for (const char* word : {"message", "massage", "messages"}) {
    auto* b = button(word, ButtonVariant::ghost, ButtonSize::compact);
    contentLayout->addWidget(b, 0, Qt::AlignLeft);
  }
  layout->addWidget(new PopoverPanel(content), 0, Qt::AlignTop);

  auto* tipColumn = new QVBoxLayout;
  tipColumn->setSpacing(6);
  auto* bubble = new TooltipBubble("Send later at Mar 4 at 9:00 AM (if no reply)");
  // Pins the bubble to its preferred size, so the column cannot stretch or squeeze it.
  bubble->setFixedSize(bubble->sizeHint());
  tipColumn->addWidget(bubble, 0, Qt::AlignLeft);
  tipColumn->addWidget(button("Send later", ButtonVariant::secondary), 0, Qt::AlignLeft);
  tipColumn->addStretch();
  layout->addLayout(tipColumn);
  layout->addStretch();
}

// Places the toasts in the cell's layout like any other widget, one with a plain message and one
// whose content is a message with a button of its own.
void toasts(QWidget* body) {
  auto* layout = column(body, 0);
  auto* failure = new Toast(toastMessage("Failed to send message", {}),
                            {.duration = kFailureToastDuration}, nullptr);
  layout->addWidget(failure);
  auto* onboarding = new QWidget;
  auto* onboardingLayout = column(onboarding, 1);
  onboardingLayout->addWidget(
      toastMessage("You can always set a reminder", "Try “Remind me” in the Command Bar"));
  onboardingLayout->addWidget(button("Skip", ButtonVariant::secondary, ButtonSize::compact), 0,
                              Qt::AlignRight);
  layout->addWidget(new Toast(onboarding, {.placement = ToastPlacement::bottomLeft}, nullptr));
  // This has to come after both addWidget calls, since findChildren sees the toasts only once the
  // layout has made them children of the body. The shadow lies within the widget, so its margin is
  // added on both sides: a margin of 10 would give 376.
  for (Toast* t : body->findChildren<Toast*>()) t->setFixedWidth(356 + 2 * Toast::shadowMargin());
}

void skeletons(QWidget* body) {
  auto* layout = column(body, 2);
  layout->addWidget(
      new Skeleton("Loading...", theme().typography.font(TextSize::lg, QFont::DemiBold)));
  layout->addWidget(new Skeleton("Loading... Loading...", theme().typography.font(TextSize::sm)));
  layout->addWidget(new Skeleton("Loading...", theme().typography.font(TextSize::xs)));
}

void keyCaptions(QWidget* body) {
  auto* layout = column(body, 2);
  const std::vector<std::pair<QStringList, QString>> prompts = {
      {{"⌘", "K"}, "to open the Command Bar"},
      {{"⇧", "⌘", "E"}, "to mark the chat as done"},
      {{"Esc"}, "to close"},
  };
  for (const auto& [keys, label] : prompts) {
    auto* line = row(nullptr, 2);
    line->addWidget(makeLabel("Press", TextSize::sm, theme().colors.mutedForeground, body));
    // The size argument depends on how many keys the prompt has: the lone "Esc" gets 58, while "⌘"
    // and "K" each get 0.
    for (const QString& key : keys) line->addWidget(new KeyCaption(key, keys.size() == 1 ? 58 : 0));
    line->addWidget(makeLabel(label, TextSize::sm, theme().colors.foreground, body));
    line->addStretch();
    layout->addLayout(line);
  }
}

void switches(QWidget* body) {
  auto* layout = column(body, 0);
  layout->addWidget(
      new SwitchRow("Check spelling while typing", "Underline misspelled words as you type", true));
  layout->addWidget(new SwitchRow("Correct spelling automatically", {}, false));
  auto* disabled = new SwitchRow("Sidebar", "Notes and reminders beside the chat", true);
  // Only the switch is disabled, not the row, so the title and description keep their enabled
  // state.
  disabled->toggle()->setEnabled(false);
  layout->addWidget(disabled);
}

// Sample photos for the avatars (picture content, not theme colours).
QString sampleImage(const QString& scratch, QColor from = QColor(0x3B, 0x82, 0xF6),
                    QColor to = QColor(0xA8, 0x55, 0xF7), const QString& name = "avatar") {
  // The image starts with undefined pixels; the gradient fill covers all of them, so no clearing
  // is needed.
  QImage image(96, 64, QImage::Format_ARGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 96, 64);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(image.rect(), gradient);
  // The painter must let go of the image before it is saved.
  painter.end();
  // The name decides the file, so pictures meant to coexist need different names; a repeated name
  // overwrites the earlier file. The path is returned whatever `save` reports, which makes an
  // existing, writable `scratch` directory a precondition.
  const QString path = scratch + "/" + name + ".png";
  image.save(path);
  return path;
}

void avatars(QWidget* body, const QString& image) {
  auto* layout = column(body, 3);
  auto* kinds = row(nullptr, 3);
  // Each avatar in this row covers a different input: an image file, a name led by an emoji, a
  // lower-case accented name, a single letter, only blanks, the last flag set, and a path with no
  // picture behind it.
  kinds->addWidget(new AppAvatarWidget(image, "Anna Lee", 40));
  kinds->addWidget(new AppAvatarWidget(std::nullopt, "😀 Mary-Ann Lee", 40));
  kinds->addWidget(new AppAvatarWidget(std::nullopt, "élodie", 40));
  kinds->addWidget(new AppAvatarWidget(std::nullopt, "x", 40));
  kinds->addWidget(new AppAvatarWidget(std::nullopt, "  ", 40));
  kinds->addWidget(new AppAvatarWidget(std::nullopt, "Team Rocket", 40, true));
  kinds->addWidget(new AppAvatarWidget(QString("/missing.png"), "Anna", 40));
  kinds->addStretch();
  layout->addLayout(kinds);
  auto* sizes = row(nullptr, 3);
  for (int size : {24, 32, 48, 64})
    sizes->addWidget(new AppAvatarWidget(std::nullopt, "John Ronald", size), 0, Qt::AlignVCenter);
  sizes->addWidget(new AppAvatarWidget(std::nullopt, "", 64), 0, Qt::AlignVCenter);
  sizes->addWidget(new AppAvatarWidget(std::nullopt, "", 64, true), 0, Qt::AlignVCenter);
  auto* editable = new EditAvatarWidget([] {}, "Anna Lee", std::nullopt, 64);
  // stageGallery sends this one an enter event; the edit avatar with a photo beside it stays as it
  // is at rest. Both have an empty callback, so clicking them does nothing.
  editable->setObjectName("hoveredEdit");
  sizes->addWidget(editable, 0, Qt::AlignVCenter);
  sizes->addWidget(new EditAvatarWidget([] {}, "Anna Lee", image, 64), 0, Qt::AlignVCenter);
  sizes->addStretch();
  layout->addLayout(sizes);
}

void stackedRows(QWidget* body, const QString& scratch) {
  auto* layout = row(body, 4);
  // The names a, b and c keep these files apart from each other and from the default "avatar"
  // picture.
  const QStringList photos = {
      sampleImage(scratch, QColor(0xF5, 0x9E, 0x0B), QColor(0xEF, 0x44, 0x44), "a"),
      sampleImage(scratch, QColor(0x10, 0xB9, 0x81), QColor(0x06, 0xB6, 0xD4), "b"),
      sampleImage(scratch, QColor(0x3B, 0x82, 0xF6), QColor(0xA8, 0x55, 0xF7), "c")};
  for (int count : {1, 2, 3}) {
    std::vector<QWidget*> people;
    // Each stack takes the first `count` photos, so a count above 3 would index past the end of
    // the list.
    for (int i = 0; i < count; ++i) people.push_back(new AppAvatarWidget(photos[i], {}, 18));
    layout->addWidget(new StackedRow(people));
  }
  layout->addStretch();
}

void hover(QWidget* body) {
  auto* layout = row(body, 3);
  for (int i = 0; i < 2; ++i) {
    // The builder returns a new label for the hover state it is given. The texts differ in length
    // and weight, so the minimum width of 100 keeps a switch between them from moving the
    // neighbours as long as both fit in it.
    auto* h = new HoverWidget([](bool hovered) -> QWidget* {
      auto* label = makeLabel(hovered ? "Hovered" : "Not hovered", TextSize::sm,
                              hovered ? theme().colors.foreground : theme().colors.mutedForeground,
                              nullptr, hovered ? QFont::DemiBold : QFont::Normal);
      label->setMinimumWidth(100);
      return label;
    });
    // Only the second widget is named and later hovered, so the two states stand side by side.
    if (i == 1) h->setObjectName("hovered");
    layout->addWidget(h);
  }
  layout->addStretch();
}

QCoro::Task<int> failingLoad() {
  throw std::runtime_error("Failed to load suggestions");
  // Never reached, but needed: co_return makes this function a coroutine, so the exception ends up
  // in the task. Without it the throw would leave the call itself, before any task existed.
  co_return 0;
}

// Shows three notifiers through the same three builders, so the views differ only by notifier
// state. `loading` is given no future and stays as constructed, `failed` runs a task that throws,
// and `loaded` starts with the value 42, which reads "42 suggestions". They live on the heap
// because the views are still in use after this function returns.
void loads(QWidget* body) {
  auto* layout = row(body, 6);
  auto* loading = new core::FutureNotifier<int>();
  auto* failed = new core::FutureNotifier<int>();
  // Both handlers are empty because the outcome is meant to be seen through the notifier's view,
  // not handled here.
  failed->runFuture(&failingLoad).then([] {}, [](const std::exception&) {});
  auto* loaded = new core::FutureNotifier<int>(42, false);
  for (auto* notifier : {loading, failed, loaded}) {
    auto* view = core::ui::FutureNotifierBuilder<int>::separate(
        *notifier,
        [](const int& n) -> QWidget* {
          return makeLabel(QString("%1 suggestions").arg(n), TextSize::sm,
                           theme().colors.foreground, nullptr);
        },
        [](std::exception_ptr error) -> QWidget* {
          return makeLabel(QString::fromStdString(core::describeError(error)), TextSize::sm,
                           theme().colors.destructive, nullptr);
        },
        []() -> QWidget* {
          return new Skeleton("Loading...", theme().typography.font(TextSize::sm));
        },
        false);
    layout->addWidget(view);
  }
  layout->addStretch();
}

void scrolling(QWidget* body) {
  auto* layout = row(body, 4);
  auto* area = new QScrollArea;
  area->setObjectName("bouncing");
  area->setFixedSize(260, 120);
  area->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* rows = column(list, 0);
  // The vertical margins alone make 12 rows of 12 pixels, 144 in all, so the list is taller than
  // the 120 pixel area whatever the font and there is something to scroll.
  for (int i = 1; i <= 12; ++i) {
    auto* r = makeLabel(QString("Chat %1").arg(i), TextSize::sm, theme().colors.foreground, list);
    r->setContentsMargins(8, 6, 8, 6);
    rows->addWidget(r);
  }
  area->setWidget(list);
  area->setWidgetResizable(true);
  ResilientScrollBehavior::install(area);
  layout->addWidget(area);

  auto* text = new QTextEdit;
  // stageGallery selects the start of this text by character position, so a change of wording
  // changes what appears selected.
  text->setObjectName("selectable");
  text->setReadOnly(true);
  text->setFrameShape(QFrame::NoFrame);
  text->setFixedSize(260, 120);
  text->setFont(theme().typography.font(TextSize::sm));
  text->setPlainText(
      "Selectable message text: selecting works, and a right click shows no "
      "cut / copy / paste toolbar.");
  DesktopTextSelectionControls::install(text);
  layout->addWidget(text);
  layout->addStretch();
}

}  // namespace

// Writes the sample pictures into `scratch` and returns the window hidden and without a parent, so
// showing and deleting it is up to the caller.
QWidget* buildGallery(const QString& scratch) {
  auto* window = new QWidget;
  window->setAutoFillBackground(true);
  auto* grid = new QGridLayout(window);
  const int gap = theme().spacingPx(8);
  grid->setContentsMargins(gap, gap, gap, gap);
  grid->setHorizontalSpacing(gap);
  grid->setVerticalSpacing(theme().spacingPx(7));
  const QString image = sampleImage(scratch);
  buttons(section(grid, 0, 0, "BUTTONS"));
  card(section(grid, 0, 1, "CARD"));
  menus(section(grid, 1, 0, "MENU AND SUB-MENU"));
  popoverAndTooltip(section(grid, 1, 1, "POPOVER AND TOOLTIP"));
  toasts(section(grid, 2, 0, "TOASTS"));
  switches(section(grid, 2, 1, "SWITCH ROWS"));
  keyCaptions(section(grid, 3, 0, "KEYBOARD KEYS"));
  skeletons(section(grid, 3, 1, "SKELETONS"));
  // The span of 2 gives this cell both columns, so no other section may use row 4; rows 6 and 7
  // are filled the same way.
  avatars(section(grid, 4, 0, "AVATARS", 2), image);
  stackedRows(section(grid, 5, 0, "STACKED ROW (1, 2, 3)"), scratch);
  hover(section(grid, 5, 1, "HOVER"));
  loads(section(grid, 6, 0, "LOADS: LOADING, ERROR, DATA", 2));
  scrolling(section(grid, 7, 0, "OVERSCROLL (DRAGGED PAST THE TOP) AND SELECTABLE TEXT", 2));
  // The two minimums add up to 960; the margins and the space between the columns add three gaps
  // to the window's least width.
  grid->setColumnMinimumWidth(0, 520);
  grid->setColumnMinimumWidth(1, 440);
  return window;
}

// Looks each widget up by object name and uses the result directly, so a name missing from the
// gallery means a null pointer here. sendEvent delivers before it returns, which is why events on
// the stack are enough.
void stageGallery(QWidget* gallery) {
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(gallery->findChild<QWidget*>("hovered"), &enter);
  QCoreApplication::sendEvent(gallery->findChild<QWidget*>("hoveredEdit"), &enter);
  // setDown changes the look only; it emits neither pressed nor clicked.
  gallery->findChild<Button*>("pressed")->setDown(true);

  auto* area = gallery->findChild<QScrollArea*>("bouncing");
  // Sends one wheel step to the viewport, the same distance as pixel and as angle delta. The point
  // (20, 20) lies inside the 260 by 120 area.
  const auto wheel = [&](Qt::ScrollPhase phase, int dy) {
    QWheelEvent event(QPointF(20, 20), area->viewport()->mapToGlobal(QPointF(20, 20)),
                      QPoint(0, dy), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(area->viewport(), &event);
  };
  // A fresh area is scrolled to the top, so the positive step of 30 pulls beyond it. No ScrollEnd
  // follows, which leaves the gesture unfinished, as if the fingers were still down.
  wheel(Qt::ScrollBegin, 0);
  wheel(Qt::ScrollUpdate, 30);

  auto* text = gallery->findChild<QTextEdit*>("selectable");
  QTextCursor cursor = text->textCursor();
  // This sets anchor and position to 0; the next call moves the position alone, so characters 0 to
  // 16 are selected, "Selectable messag".
  cursor.setPosition(0);
  cursor.setPosition(17, QTextCursor::KeepAnchor);
  // textCursor() returned a copy, so the selection shows only once it is set back.
  text->setTextCursor(cursor);
}

}  // namespace lumra::testing
