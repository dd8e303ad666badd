/*
 * Draws the frame around quoted content and makes the labels that go inside it. The author line is
 * rebuilt by a sender builder from a name and a loading flag, while plain and rich quotes share
 * quoteText and so the same line limit and style.
 */
#include "conversation/messages/quote_frame.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/author/message_sender_builder.h"
#include "conversation/messages/quote_text_label.h"
#include "core/ui/skeleton.h"
#include "core/ui/text_style.h"

namespace lumra::conversation {

namespace {

constexpr int kMaxLines = 3;

}  // namespace

QuoteFrame::QuoteFrame(QWidget* content, QWidget* parent) : QWidget(parent) {
  const qreal s = core::ui::appTheme().scaling;
  auto* layout = new QVBoxLayout(this);
  // The bar's width is not scaled but the padding is: at scaling 1 the content starts 11 from the
  // left and ends 8 from the right.
  layout->setContentsMargins(kBar + qRound(8 * s), qRound(4 * s), qRound(8 * s), qRound(4 * s));
  layout->addWidget(content);
}

void QuoteFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, kBar, height()), kAccent);
}

QWidget* quoteAuthorLine(MessageRowServices& services, const core::MessageSender& sender,
                         QWidget* parent) {
  return new MessageSenderBuilder(
      services, sender,
      [](QWidget* parent, const std::optional<QString>& name, bool isLoading) -> QWidget* {
        const QFont font = core::ui::appTheme().typography.font(core::ui::TextSize::xs, QFont::Medium);
        if (isLoading) return new core::ui::Skeleton(MessageAuthorTitle::kLoading, font, parent);
        // A sender without a name gets an empty label.
        auto* label = core::ui::makeLabel(name.value_or(QString()), core::ui::TextSize::xs,
                                          QuoteFrame::kAccent, parent, QFont::Medium);
        // Lets presses through to the widget beneath, as for the quoted text below.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
      },
      parent);
}

QWidget* quoteText(const QString& text, QWidget* parent, Qt::TextFormat format) {
  auto* label = new QuoteTextLabel(text, format, kMaxLines, parent);
  // If this changes the font, QuoteTextLabel cuts its text again.
  core::ui::applyTextStyle(label, core::ui::TextSize::xs, core::ui::appTheme().colors.foreground);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QWidget* quoteRichText(const core::RichTextSpan& span, QWidget* parent) {
  return quoteText(span.html, parent, Qt::RichText);
}

}  // namespace lumra::conversation
