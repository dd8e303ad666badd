/*
 * Builds the caption widget and puts it and the media into a new column layout on the host, which
 * must not have a layout yet.
 */
#include "telegram/module/message/content/captioned_media.h"

#include <QVBoxLayout>

#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/message_caption_widget.h"

namespace lumra::telegram {

MessageCaptionWidget* layOutCaptioned(QWidget* host, QWidget* media, const nlohmann::json& content,
                                      int gap, const MessageContentServices& services) {
  auto* caption = new MessageCaptionWidget(td::objectField(content, "caption"), services, host);
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A content without the flag counts as false, so the media comes first.
  const bool above = content.value("show_caption_above_media", false);
  column->addWidget(above ? static_cast<QWidget*>(caption) : media);
  column->addWidget(above ? media : static_cast<QWidget*>(caption));
  // `host` owns the caption; callers keep the pointer only to update it.
  return caption;
}

}  // namespace lumra::telegram
