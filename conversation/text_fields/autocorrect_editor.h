#pragma once

#include <QString>

namespace lumra::conversation {

// The text and selection of a field; offsets in UTF-16 units.
struct TextEditingValue {
  QString text;
  int selectionBase = 0;
  int selectionExtent = 0;

  bool operator==(const TextEditingValue&) const = default;
};

// The field that the autocorrect logic edits: the Qt field in the app, a plain buffer in tests.
class AutocorrectEditor {
 public:
  virtual ~AutocorrectEditor() = default;
  virtual TextEditingValue value() const = 0;
  // Replaces [start, end) by `text` as one undoable edit and puts the caret at `caret`. A
  // `silent` edit is not reported back as a change.
  virtual void replace(int start, int end, const QString& text, int caret, bool silent) = 0;
  virtual bool hasFocus() const = 0;
  virtual void requestFocus() = 0;
  virtual void unfocus() = 0;
};

}  // namespace lumra::conversation
