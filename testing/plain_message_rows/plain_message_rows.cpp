/*
 * Keeps messages by key and turns them into what a message list needs: ordered items with
 * revisions, and a function that builds the row widget for a key. An edit leaves the order alone
 * and raises the key's revision, so the next list of items differs for that key. Copies of the
 * object share one counter of built rows.
 */
#include "testing/plain_message_rows/plain_message_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "conversation/message_list/selectable_text.h"

namespace lumra::testing {

namespace {
QWidget* buildRow(const PlainMessage& message) {
  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(20, 6, 20, 6);
  column->setSpacing(2);
  if (!message.author.isEmpty()) {
    auto* author = new QLabel(message.author, row);
    author->setObjectName("author");
    column->addWidget(author);
  }
  auto* line = new QHBoxLayout;
  auto* text = new conversation::SelectableText(row);
  text->setText(message.text);
  line->addWidget(text, 1);
  auto* time = new QLabel(message.time, row);
  time->setObjectName("time");
  line->addWidget(time, 0, Qt::AlignBottom);
  column->addLayout(line);
  return row;
}
}  // namespace

PlainMessageRows PlainMessageRows::generated(int count) {
  PlainMessageRows rows;
  for (int i = 0; i < count; ++i) {
    // Runs of one author; every seventh message wraps over several lines.
    const QString text = i % 7 == 3 ? QStringLiteral(
                                          "Message %1, a longer one that goes on to "
                                          "say a little more than the others do, so "
                                          "that it wraps over more than one line")
                                          .arg(i)
                                    : QStringLiteral("Message %1").arg(i);
    // Division and remainder come before the addition, so the hours stay within 9 to 20: message
    // 75 gets 9 + 1 and 15, "10:15".
    rows.append(QString::number(i),
                {i % 3 == 0 ? QStringLiteral("Author %1").arg(i % 5) : QString(), text,
                 QStringLiteral("%1:%2").arg(9 + i / 60 % 12).arg(i % 60, 2, 10, QChar('0'))});
  }
  return rows;
}

void PlainMessageRows::prepend(const QString& key, PlainMessage message) {
  _messages.insert(key, std::move(message));
  _keys.insert(_keys.begin(), key);
}

void PlainMessageRows::append(const QString& key, PlainMessage message) {
  _messages.insert(key, std::move(message));
  _keys.push_back(key);
}

// Expects a key already added: an unknown one would get a message and a revision but no place in
// _keys, so items() would leave it out.
void PlainMessageRows::edit(const QString& key, PlainMessage message) {
  _messages.insert(key, std::move(message));
  ++_revisions[key];
}

std::vector<conversation::MessageListItem> PlainMessageRows::items() const {
  std::vector<conversation::MessageListItem> items;
  items.reserve(_keys.size());
  // A key that was never edited has no entry in _revisions and gets revision 0.
  for (const QString& key : _keys) items.push_back({key, _revisions.value(key)});
  return items;
}

// The function keeps a plain pointer to this object, which must outlive it. The message is looked
// up at each call, so a row built after an edit shows the new values.
conversation::MessageListView::RowBuilder PlainMessageRows::builder() const {
  return [this, built = _built](const QString& key) {
    ++*built;
    return buildRow(message(key));
  };
}

}  // namespace lumra::testing
