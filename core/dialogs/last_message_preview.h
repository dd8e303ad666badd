#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/dialogs/rich_text_span.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// The newest message of a dialog: its plain text at once, its rich form built on demand and
// kept. Lives in a shared_ptr so that a build in flight keeps it.
class LastMessagePreview : public std::enable_shared_from_this<LastMessagePreview> {
 public:
  LastMessagePreview(UnifiedObjectId messageId, QDateTime date, QString messageText)
      : _messageId(std::move(messageId)),
        _date(std::move(date)),
        _messageText(std::move(messageText)) {}

  const UnifiedObjectId& messageId() const { return _messageId; }
  const QDateTime& date() const { return _date; }
  const QString& messageText() const { return _messageText; }
  const std::optional<RichTextSpan>& cachedSpan() const { return _cachedSpan; }
  bool hasSpanBuilder() const { return static_cast<bool>(_spanBuilder); }

  // Drops the span built by the previous builder.
  void setMessageSpanBuilder(SpanBuilder builder);

  // The kept span, else the builder's result, which is kept unless the builder was replaced
  // meanwhile. StateError without a builder.
  QCoro::Task<RichTextSpan> getMessageSpan(ui::ChatsTextStyles styles);

  friend bool operator==(const LastMessagePreview& a, const LastMessagePreview& b);
  friend size_t qHash(const LastMessagePreview& preview, size_t seed) noexcept;

 private:
  UnifiedObjectId _messageId;
  QDateTime _date;
  QString _messageText;
  std::optional<RichTextSpan> _cachedSpan;
  SpanBuilder _spanBuilder;
  // Counts builder changes, so that a late result of a replaced builder is not kept.
  quint64 _builderGeneration = 0;
};

}  // namespace lumra::core
