#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "telegram/engine/l10n/s.h"

// Pieces of the one-line text tables of message and draft contents.
namespace lumra::telegram::plain_text {

using PlainText = std::function<QString(const nlohmann::json& content, const S& s)>;

// The duration text of the "duration" field (of the nested `object` when given).
QString durationAt(const nlohmann::json& content, const char* object);
// "[Photo] caption", or the bare label when the caption is empty.
QString captioned(const nlohmann::json& content, QString (S::*prefix)(const QString&) const,
                  QString (S::*label)() const);
PlainText fixed(QString (S::*label)() const);
// The string at `name` (inside `inner` when given).
PlainText field(const char* name, const char* inner = nullptr);
// The entry of the content's kind; nothing for a kind the table lacks.
std::optional<QString> lookUp(const std::unordered_map<std::string, PlainText>& texts,
                              const nlohmann::json& content);

}  // namespace lumra::telegram::plain_text
