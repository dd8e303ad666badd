#pragma once

#include <QLocale>
#include <QString>
#include <type_traits>
#include <vector>

namespace lumra::core {

// One argument of a catalogue message: a text or a number. Numbers are written in their
// shortest decimal form; plurals choose by a number (a text is read as one).
class MessageArg {
 public:
  MessageArg(QString text) : _text(std::move(text)), _number(_text.toDouble()) {}
  MessageArg(const char* text) : MessageArg(QString::fromUtf8(text)) {}
  template <typename Number>
  requires std::is_arithmetic_v<Number> MessageArg(Number number)
      : _text(QString::number(static_cast<double>(number), 'g', QLocale::FloatingPointShortest)),
        _number(static_cast<double>(number)) {}

  const QString& text() const { return _text; }
  double number() const { return _number; }

 private:
  QString _text;
  double _number;
};

using MessageArgs = std::vector<MessageArg>;

}  // namespace lumra::core
