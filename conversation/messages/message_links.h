#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace lumra::conversation {

// A run of a message's text: plain, or a link with the address it opens.
struct TextSegment {
  QString text;
  std::optional<QUrl> link;

  bool operator==(const TextSegment&) const = default;
};

// Whether the text holds an address without a scheme worth detecting ("example.com").
bool looseUrl(const QString& text);

// The text cut into plain runs and links: web addresses (with a scheme, "www." or, when
// `loose`, a bare domain) and e-mail addresses. A link shows no "http://" or "https://"; a
// period ending an address stays plain text; a bare address opens with "http://".
std::vector<TextSegment> detectLinks(const QString& text, bool loose);

// Only web and e-mail links are opened: they come from other people.
bool isOpenableLink(const QUrl& url);

}  // namespace lumra::conversation
