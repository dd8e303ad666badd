#pragma once

#include "core/dialogs/rich_text_span.h"
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

// A rich preview as Qt rich text, each piece escaped: texts in their styles, icons and
// pictures as images at their size on the line. The chat list row, the quote above a reply
// and the reply tile all draw it.
core::RichTextSpan toRichText(const PreviewSpan& span);

}  // namespace lumra::telegram
