#pragma once

#include <QPixmap>
#include <QWidget>

#include "imessage/models/message_reaction.h"

namespace lumra::imessage {

// The picture of one tapback kind, centred in a square of `size`: the four drawn kinds as
// tinted vector icons, the thumbs and custom emoji as text, a sticker as its file's picture,
// anything else as nothing.
class ReactionIcon final : public QWidget {
  Q_OBJECT
 public:
  static inline const QColor kLoveTint{0xFF, 0x73, 0xB9};
  static inline const QColor kTint{0xE1, 0xE8, 0xEB};

  ReactionIcon(const MessageReactionType& type, int size, QWidget* parent = nullptr);

  // The text drawn, empty for a picture or nothing.
  const QString& text() const { return _text; }
  // The picture drawn, null for a text or nothing.
  const QPixmap& picture() const { return _picture; }

  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _size;
  QString _text;
  QPixmap _picture;
};

}  // namespace lumra::imessage
