#pragma once

#include <QLabel>

namespace lumra::conversation {

// Quoted text at most `maxLines` lines high: when more would follow, it shows its first lines, the
// last one cut and ending in "…". Rich text must be built from escaped pieces.
class QuoteTextLabel final : public QLabel {
  Q_OBJECT
 public:
  QuoteTextLabel(QString text, Qt::TextFormat format, int maxLines, QWidget* parent = nullptr);

  const QString& fullText() const { return _full; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString shownAt(int width) const;
  int measuredHeight(const QString& text, int width) const;
  int length() const;
  QString head(int end) const;

  QString _full;
  int _maxLines;
  // Measures a candidate with the same engine that draws it, without touching what is shown.
  mutable QLabel _measure;
  mutable int _cutWidth = -1;
  mutable QString _cut;
};

}  // namespace lumra::conversation
