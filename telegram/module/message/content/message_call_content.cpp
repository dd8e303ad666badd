/*
 * Draws a call as a tile: a phone glyph beside a title, with an arrow and a short detail below.
 * The constructor builds the labels and layouts once and then runs setData, which fills in
 * whatever depends on the message. A duration above zero is the one sign that a call connected,
 * and it decides both the arrow's colour and the detail text.
 */
#include "telegram/module/message/content/message_call_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/unsupported_message_content.h"

namespace lumra::telegram {

namespace {

constexpr int kPhoneSize = 28;
constexpr int kArrowSize = 14;
constexpr int kArrowGap = 4;

// The icons are characters of an icon font, so a label's font size sets the icon size.
QLabel* glyphLabel(int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(core::BootstrapIcons::app().font(size));
  return label;
}

// The colour goes through the palette, starting from the label's own so that its other roles are
// kept.
void setGlyph(QLabel* label, const QString& name, const QColor& color) {
  label->setText(core::BootstrapIcons::app().glyph(name));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

const QColor MessageCallContent::kCallColor(0x2C, 0x77, 0xB0);

MessageCallContent::MessageCallContent(MessageBubbleData data, QWidget* parent)
    : MessageContentView(std::move(data), parent),
      _phone(glyphLabel(kPhoneSize, this)),
      _title(new QLabel(this)),
      _arrow(glyphLabel(kArrowSize, this)),
      _detail(smallMutedLabel(this)) {
  const auto& theme = core::ui::appTheme();
  _title->setFont(theme.typography.font(core::ui::TextSize::sm, QFont::Medium));
  setGlyph(_phone, "telephone-fill", kCallColor);
  auto* below = new QHBoxLayout;
  below->setSpacing(kArrowGap);
  below->addWidget(_arrow);
  below->addWidget(_detail);
  // The stretch takes the spare width, which keeps the arrow and detail together at the start of
  // the row.
  below->addStretch(1);
  auto* text = new QVBoxLayout;
  text->setSpacing(0);
  text->addWidget(_title);
  text->addLayout(below);
  auto* tile = new QHBoxLayout(this);
  tile->setContentsMargins(0, 0, 0, 0);
  tile->setSpacing(theme.spacingPx(3));
  tile->addWidget(_phone);
  tile->addLayout(text);
  tile->addStretch(1);
  // Needs every label to exist, and passes a copy of _data that setData moves back in.
  setData(_data);
}

void MessageCallContent::setData(MessageBubbleData data) {
  MessageContentView::setData(std::move(data));
  _title->setText(_data.outgoing ? QStringLiteral("Outgoing call") : QStringLiteral("Incoming call"));
  const bool connected = td::int64Field(_data.content, "duration") > 0;
  // Kept in a member as well as in the label's palette so that arrowColor() can report it.
  _arrowColor = connected ? kCallColor : core::ui::appTheme().colors.destructive;
  setGlyph(_arrow, _data.outgoing ? "telephone-outbound-fill" : "telephone-inbound-fill",
           _arrowColor);
  _detail->setText(detailText(_data.content));
}

QString MessageCallContent::detailText(const nlohmann::json& call) {
  const std::int64_t duration = td::int64Field(call, "duration");
  if (duration > 0) {
    // Whole minutes, rounded down: 59 gives "59 sec", 60 gives "1 min" and 125 gives "2 min".
    const std::int64_t minutes = duration / 60;
    return minutes >= 1 ? QStringLiteral("%1 min").arg(minutes)
                        : QStringLiteral("%1 sec").arg(duration);
  }
  const auto reason = td::typeOf(td::objectField(call, "discard_reason"));
  if (reason == "callDiscardReasonUpgradeToGroupCall") return QStringLiteral("Upgraded to group call");
  if (reason == "callDiscardReasonDisconnected") return QStringLiteral("Disconnected");
  if (reason == "callDiscardReasonDeclined") return QStringLiteral("Declined");
  if (reason == "callDiscardReasonMissed") return QStringLiteral("Missed");
  // Any other reason, or none, leaves the detail empty.
  return {};
}

QString MessageCallContent::title() const {
  return _title->text();
}

QString MessageCallContent::detail() const {
  return _detail->text();
}

}  // namespace lumra::telegram
