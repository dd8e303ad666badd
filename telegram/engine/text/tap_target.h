#pragma once

#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

// Whether a link of this kind may be opened: only http, https, mailto, tel and tg, since
// both the text and a text url's target are the sender's choice.
bool isAllowedTapTarget(const QUrl& url);

// What tapping a segment of `text` covered by `type` opens: the text of a url, the target
// of a text url, "tel:"/"mailto:" and the encoded text for a phone number or e-mail
// address. Nothing for other types and for targets that are not allowed.
std::optional<QUrl> tapTargetOf(const nlohmann::json& type, const QString& text);

// Whether `type` is one of the four kinds that open something when tapped.
bool isTappableType(const nlohmann::json& type);

}  // namespace lumra::telegram
