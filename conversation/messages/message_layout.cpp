/*
 * Builds one message row from ready-made views: avatar or blank, a column of parts, then status
 * and time. The constructor takes over the views it is given, as children of the row or by
 * deleting those it does not show.
 */
#include "conversation/messages/message_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

void adopt(QWidget* part, QWidget* parent) {
  if (part) part->setParent(parent);
}

}  // namespace

MessageLayout::MessageLayout(MessageLayoutParts parts, bool showProfileInfo, bool hasAttachments,
                             QWidget* parent)
    : QWidget(parent) {
  const auto& theme = core::ui::appTheme();
  const int gap = theme.spacingPx(1);  // 4s
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(qRound(10 * theme.scaling));
  // Without an avatar the title is dropped too, even when profile info is asked for.
  if (showProfileInfo && parts.avatar) {
    adopt(parts.avatar, this);
    row->addWidget(parts.avatar, 0, Qt::AlignTop);
    if (parts.title) adopt(parts.title, this);
  } else {
    _blank = new QWidget(this);
    _blank->setFixedSize(kAvatarSize, 0);
    row->addWidget(_blank, 0, Qt::AlignTop);
    // These two are not shown and would have no parent to free them; title is nulled because it is
    // tested again below.
    delete parts.avatar;
    delete parts.title;
    parts.title = nullptr;
  }

  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  if (showProfileInfo && parts.title) {
    column->addWidget(parts.title, 0, Qt::AlignLeft);
    // With a gap of 4, the content starts 4 below the name, or 8 with attachments.
    column->addSpacing(hasAttachments ? 2 * gap : gap);
  }
  if (parts.reply) {
    adopt(parts.reply, this);
    column->addWidget(parts.reply);
    column->addSpacing(gap);
  }
  if (parts.content) {
    adopt(parts.content, this);
    parts.content->setFont(theme.typography.font(core::ui::TextSize::sm));
    column->addWidget(parts.content);
  }
  if (parts.reactions) {
    adopt(parts.reactions, this);
    column->addSpacing(gap);
    column->addWidget(parts.reactions);
  }
  // Takes up spare height, so the parts stay at the top.
  column->addStretch(1);
  row->addLayout(column, 1);

  auto* trailing = new QHBoxLayout;
  trailing->setSpacing(gap);
  if (parts.status) {
    adopt(parts.status, this);
    trailing->addWidget(parts.status, 0, Qt::AlignTop);
  }
  if (parts.time) {
    adopt(parts.time, this);
    trailing->addWidget(parts.time, 0, Qt::AlignTop);
  }
  row->addLayout(trailing);
  row->setAlignment(trailing, Qt::AlignTop);
}

}  // namespace lumra::conversation
