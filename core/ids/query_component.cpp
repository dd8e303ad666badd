/*
 * Converts text to and from its query form byte by byte over UTF-8, so a non-ASCII character
 * becomes several escapes.
 */
#include "core/ids/query_component.h"

#include <QByteArray>
#include <QStringDecoder>

#include "core/errors.h"

namespace lumra::core {
namespace {

bool isUnreserved(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

QString encodeQueryComponent(const QString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const QByteArray bytes = text.toUtf8();
  QByteArray out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    if (isUnreserved(c)) {
      out.append(c);
    } else if (c == ' ') {
      out.append('+');
    } else {
      // Unsigned, because a negative char would shift to a negative index. For example, "é" is the
      // bytes C3 A9 and gives "%C3%A9".
      const auto byte = static_cast<unsigned char>(c);
      out.append('%').append(kHex[byte >> 4]).append(kHex[byte & 0xF]);
    }
  }
  return QString::fromLatin1(out);
}

QString decodeQueryComponent(const QString& text) {
  const QByteArray in = text.toUtf8();
  QByteArray bytes;
  bytes.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      bytes.append(' ');
    } else if (c == '%') {
      // Both digits must exist, so "%4" at the end fails. "%2B" gives 2 * 16 + 11 = 43, a literal
      // "+".
      const int high = i + 2 < in.size() ? hexValue(in[i + 1]) : -1;
      const int low = high >= 0 ? hexValue(in[i + 2]) : -1;
      if (low < 0) throw FormatError("Illegal percent encoding in URI");
      bytes.append(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      bytes.append(c);
    }
  }
  // Stateless makes a sequence cut off at the end an error instead of input awaiting more bytes.
  // The assignment runs the conversion, so hasError is read after it.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(bytes);
  if (utf8.hasError()) throw FormatError("Invalid UTF-8 in URI component");
  return decoded;
}

}  // namespace lumra::core
