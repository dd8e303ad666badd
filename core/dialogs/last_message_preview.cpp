/*
 * Builds a message's formatted text on request and keeps it. `setMessageSpanBuilder` drops the
 * kept span and advances the generation, by which `getMessageSpan` tells whether a finished build
 * still belongs to the current builder. Equality and hash include the kept span, so building it
 * can change both.
 */
#include "core/dialogs/last_message_preview.h"

#include <QHashFunctions>

#include "core/errors.h"

namespace lumra::core {

void LastMessagePreview::setMessageSpanBuilder(SpanBuilder builder) {
  _spanBuilder = std::move(builder);
  _cachedSpan.reset();
  ++_builderGeneration;
}

QCoro::Task<RichTextSpan> LastMessagePreview::getMessageSpan(ui::ChatsTextStyles styles) {
  if (_cachedSpan) co_return RichTextSpan(*_cachedSpan);
  if (!_spanBuilder) throw StateError("The preview has no span builder");
  // Keeps the preview alive while the coroutine is suspended; a shared_ptr must already own it.
  const auto self = shared_from_this();
  const quint64 generation = _builderGeneration;
  auto build = _spanBuilder(std::move(styles));
  RichTextSpan span = co_await std::move(build);
  // If the builder is replaced during the wait, say generation 3 becomes 4, the caller still gets
  // its span but it is not cached.
  if (self->_builderGeneration == generation) self->_cachedSpan = span;
  co_return span;
}

bool operator==(const LastMessagePreview& a, const LastMessagePreview& b) {
  return a._messageId == b._messageId && a._date == b._date && a._messageText == b._messageText &&
         a._cachedSpan == b._cachedSpan && a.hasSpanBuilder() == b.hasSpanBuilder();
}

size_t qHash(const LastMessagePreview& preview, size_t seed) noexcept {
  return qHashMulti(seed, preview._messageId, preview._date, preview._messageText,
                    preview._cachedSpan ? preview._cachedSpan->html : QString(),
                    preview.hasSpanBuilder());
}

}  // namespace lumra::core
