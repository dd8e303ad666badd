/*
 * Finds web and e-mail addresses in message text and cuts the text into plain runs and links.
 * detectLinks walks the matches of one pattern, trims closing punctuation, builds a URL and adds
 * the plain text lying between links. looseUrl tells a caller whether to ask for bare domains, and
 * isOpenableLink is a separate check for the moment a link is opened.
 */
#include "conversation/messages/message_links.h"

#include <QRegularExpression>

namespace lumra::conversation {

namespace {

// Characters an address may hold after its host; what ends a sentence is trimmed after.
const QString kPath = QStringLiteral(R"((?:[/?#][^\s<>"]*)?)");

// The last part must be two to four letters ending at a word boundary: "example.com" matches,
// "example.museum" does not.
const QRegularExpression& looseUrlPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"((https?://)?(www\.)?[-a-z0-9@:%._+~#=]{2,256}\.[a-z]{2,4}\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// Web addresses first, then e-mail addresses; a host right after "@" or a word belongs to an
// e-mail address or another word, never to a web link.
const QRegularExpression& linkPattern(bool loose) {
  static const QString host = QStringLiteral(R"([a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)*\.[a-z]{2,})");
  static const QString scheme = QStringLiteral(R"(https?://[^\s<>"]+)");
  static const QString www = QStringLiteral(R"(www\.[^\s<>"]+)");
  static const QString email = QStringLiteral(R"([a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,})");
  static const QRegularExpression strict(
      QStringLiteral("(?<web>%1|%2)|(?<email>%3)").arg(scheme, www, email),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression withBare(
      QStringLiteral(R"((?<web>%1|%2|(?<![@\w.-])%3%4(?![\w@]))|(?<email>%5))")
          .arg(scheme, www, host, kPath, email),
      QRegularExpression::CaseInsensitiveOption);
  return loose ? withBare : strict;
}

// Punctuation that closes a sentence rather than the address.
qsizetype trimmedLength(const QString& address) {
  qsizetype length = address.size();
  while (length > 0 && QStringLiteral(".,;:!?)'\"").contains(address[length - 1])) --length;
  return length;
}

QString shownAddress(const QString& address) {
  for (const auto* prefix : {"https://", "http://"})
    if (address.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
      return address.mid(qsizetype(qstrlen(prefix)));
  return address;
}

QUrl webUrl(const QString& address) {
  const bool hasScheme = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
  // Strict parsing makes a malformed address invalid instead of repairing it, and detectLinks then
  // leaves it as plain text.
  return QUrl(hasScheme ? address : QStringLiteral("http://") + address, QUrl::StrictMode);
}

}  // namespace

bool looseUrl(const QString& text) {
  return looseUrlPattern().match(text).hasMatch();
}

std::vector<TextSegment> detectLinks(const QString& text, bool loose) {
  std::vector<TextSegment> segments;
  qsizetype plainFrom = 0;
  auto addPlain = [&](qsizetype until) {
    if (until > plainFrom) segments.push_back({text.mid(plainFrom, until - plainFrom), {}});
  };
  auto matches = linkPattern(loose).globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const bool isEmail = match.capturedLength(QStringLiteral("email")) > 0;
    const QString address = match.captured(0).left(trimmedLength(match.captured(0)));
    // A skipped match leaves plainFrom where it was, so its text joins the next plain run.
    if (address.isEmpty()) continue;
    const QUrl url = isEmail ? QUrl(QStringLiteral("mailto:") + address) : webUrl(address);
    if (!url.isValid()) continue;
    addPlain(match.capturedStart(0));
    segments.push_back({isEmail ? address : shownAddress(address), url});
    plainFrom = match.capturedStart(0) + address.size();
  }
  addPlain(text.size());
  return segments;
}

bool isOpenableLink(const QUrl& url) {
  // Other schemes, such as "file", are refused even if the platform could open them.
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                           scheme == QLatin1String("mailto"));
}

}  // namespace lumra::conversation
