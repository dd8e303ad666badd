/*
 * Draws the quote of a replied message and a skeleton shown while that quote loads. The two public
 * forms, plain and rich text, each make their text widget and delegate to one constructor, which
 * puts the author line, text and optional preview into a quote frame. A left click sends a focus
 * event for the quoted message's id through the app events. The ground follows the row's theme
 * when one is given, while the skeleton keeps a constant colour.
 */
#include "conversation/messages/unified_replied_message_widget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "conversation/messages/quote_frame.h"
#include "core/ui/skeleton.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

void paintQuoteBackground(QWidget& widget, const QColor& color) {
  // A painter on a widget works only during that widget's paint event, so this must be called from
  // its paintEvent().
  QPainter painter(&widget);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(widget.rect(), core::ui::appTheme().radiusSm(), core::ui::appTheme().radiusSm());
}

// Gives the widget a column without margins or spacing. A widget takes a single layout, so call
// this once for each.
QVBoxLayout* fill(QWidget* widget) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

// The text widget is made without a parent, because this widget is not constructed yet at that
// point; it gets its parent when the layouts are joined.
UnifiedRepliedMessageWidget::UnifiedRepliedMessageWidget(
    MessageRowServices& services, std::optional<core::UnifiedObjectId> messageId,
    QString messageSpan, core::MessageSender sender, QWidget* attachmentPreview,
    core::ValueNotifier<CurrentMessageTheme>* rowTheme, QWidget* parent)
    : UnifiedRepliedMessageWidget(services, std::move(messageId), quoteText(messageSpan, nullptr),
                                  std::move(sender), attachmentPreview, rowTheme, parent) {}

UnifiedRepliedMessageWidget::UnifiedRepliedMessageWidget(
    MessageRowServices& services, std::optional<core::UnifiedObjectId> messageId,
    const core::RichTextSpan& messageSpan, core::MessageSender sender, QWidget* attachmentPreview,
    core::ValueNotifier<CurrentMessageTheme>* rowTheme, QWidget* parent)
    : UnifiedRepliedMessageWidget(services, std::move(messageId),
                                  quoteRichText(messageSpan, nullptr), std::move(sender),
                                  attachmentPreview, rowTheme, parent) {}

UnifiedRepliedMessageWidget::UnifiedRepliedMessageWidget(
    MessageRowServices& services, std::optional<core::UnifiedObjectId> messageId, QWidget* quoted,
    core::MessageSender sender, QWidget* attachmentPreview,
    core::ValueNotifier<CurrentMessageTheme>* rowTheme, QWidget* parent)
    : QWidget(parent), _appEvents(services.appEvents), _messageId(std::move(messageId)) {
  setMaximumWidth(kMaxWidth);
  setCursor(Qt::PointingHandCursor);
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The preview is optional; without it the text column starts at the left edge of the body.
  if (attachmentPreview) row->addWidget(attachmentPreview);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->addWidget(quoteAuthorLine(services, sender, body), 0, Qt::AlignLeft);
  column->addWidget(quoted);
  // The column has no widget of its own until now: joining it to the row makes the quoted text a
  // child of the body. The stretch of 1 gives the text the width left beside the preview.
  row->addLayout(column, 1);
  fill(this)->addWidget(new QuoteFrame(body, this));
  if (rowTheme) {
    // The row may already be lit when the quote is built, so its present state is read before
    // listening for changes. Without a row theme nothing here changes the lit state.
    _highlighted = rowTheme->value().isHighlighted;
    _themeSubscription = rowTheme->listen([this](const CurrentMessageTheme& theme) {
      _highlighted = theme.isHighlighted;
      update();
    });
  }
}

QColor UnifiedRepliedMessageWidget::backgroundColor() const {
  const auto& colors = core::ui::appTheme().colors;
  // An unlit row shows the secondary colour. A lit row is itself filled with that colour, so the
  // quote switches to the page's colour at half opacity to stay distinct.
  if (!_highlighted) return colors.secondary;
  QColor half = colors.background;
  half.setAlphaF(0.5);
  return half;
}

void UnifiedRepliedMessageWidget::press() {
  // A quote without a known message id ignores the press, as there is nothing to focus.
  if (_messageId) _appEvents.sendEvent(core::FocusMessage(*_messageId));
}

void UnifiedRepliedMessageWidget::paintEvent(QPaintEvent*) {
  paintQuoteBackground(*this, backgroundColor());
}

void UnifiedRepliedMessageWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the quote, or with another button, sends nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

// Mirrors the real quote with one line for the author and one for the text in the same frame. It
// takes no row theme, so its ground stays the same while the row is lit.
UnifiedRepliedMessageLoadingWidget::UnifiedRepliedMessageLoadingWidget(QWidget* parent)
    : QWidget(parent) {
  const auto& typography = core::ui::appTheme().typography;
  auto* body = new QWidget;
  auto* column = fill(body);
  column->addWidget(new core::ui::Skeleton(QStringLiteral("Loading title..."),
                                           typography.font(core::ui::TextSize::xs, QFont::Medium), body),
                    0, Qt::AlignLeft);
  column->addWidget(new core::ui::Skeleton(QStringLiteral("Loading message..."),
                                           typography.font(core::ui::TextSize::xs), body),
                    0, Qt::AlignLeft);
  fill(this)->addWidget(new QuoteFrame(body, this));
}

void UnifiedRepliedMessageLoadingWidget::paintEvent(QPaintEvent*) {
  paintQuoteBackground(*this, core::ui::appTheme().colors.secondary);
}

}  // namespace lumra::conversation
