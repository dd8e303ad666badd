#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "conversation/message_list/message_list_item.h"
#include "conversation/message_list/message_list_view.h"

class QLabel;

namespace lumra::testing {

// A message as the plain rows show it: an optional author, the text and a time.
struct PlainMessage {
  QString author;
  QString text;
  QString time;
};

// Plain message rows for the message list: the author's name (when given) above the selectable
// text, the time beside it. The name and the time stay out of a selection, as in the real rows.
// Holds the messages by key, newest first, and builds their rows.
class PlainMessageRows {
 public:
  // `count` generated messages keyed "0" (newest) to "count - 1".
  static PlainMessageRows generated(int count);

  void prepend(const QString& key, PlainMessage message);  // a new newest message
  void append(const QString& key, PlainMessage message);   // an older one
  // Replaces the message's values and bumps its revision.
  void edit(const QString& key, PlainMessage message);

  const PlainMessage& message(const QString& key) const { return *_messages.constFind(key); }
  std::vector<conversation::MessageListItem> items() const;
  conversation::MessageListView::RowBuilder builder() const;
  int builtRows() const { return *_built; }

 private:
  QHash<QString, PlainMessage> _messages;
  QHash<QString, quint64> _revisions;
  std::vector<QString> _keys;  // newest first
  std::shared_ptr<int> _built = std::make_shared<int>(0);
};

}  // namespace lumra::testing
