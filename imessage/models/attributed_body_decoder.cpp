#include "imessage/models/attributed_body_decoder.h"

#include <QStringDecoder>
#include <exception>

#include "core/logging/log_categories.h"
#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/leading_text.h"
#include "imessage/typed_stream/unarchiver.h"

namespace lumra::imessage {

namespace {

// Decoded groups keep only their attributed strings; then lists (the entries of an object
// table left by a decoding that stopped short) give up their elements, one level deep.
Value::List candidates(const Value& decoded) {
  Value::List elements;
  if (auto list = decoded.asList()) {
    elements = *list;
  } else {
    elements.push_back(decoded);
  }
  Value::List flat;
  for (const auto& element : elements) {
    auto group = element.as<TypedGroup>();
    if (group && !group->values.empty()) {
      for (const auto& value : group->values) {
        if (value.as<NSAttributedString>()) flat.push_back(value);
      }
    } else if (auto inner = element.asList()) {
      flat.insert(flat.end(), inner->begin(), inner->end());
    } else {
      flat.push_back(element);
    }
  }
  return flat;
}

const std::string* readableString(const Value& value) {
  if (auto string = value.as<NSString>()) return &string->string.str();
  if (auto string = value.as<NSAttributedString>()) return &string->string.str();
  return nullptr;
}

void logUndecodable(const char* why) {
  qCDebug(core::lcImessage) << "Failed to deserialize archive:" << why;
}

// The archived text is its UTF-8 bytes, one character per byte; a malformed sequence means the
// body is not what it claims to be. Trimmed. Said without an exception: such bodies are common.
std::optional<QString> textOf(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError()) {
    logUndecodable("The archived text is not valid UTF-8");
    return std::nullopt;
  }
  return std::move(text).trimmed();
}

bool isEmpty(const Value& decoded) {
  if (decoded.isNull()) return true;
  if (auto list = decoded.asList()) return list->empty();
  if (auto text = decoded.asText()) return text->value.empty();
  return false;
}

}  // namespace

std::optional<QString> AttributedBodyDecoder::convertAttributedBody(const QByteArray& bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  // Most bodies: their text is all that is read of them.
  if (auto text = leadingAttributedText(bytes.toStdString())) return textOf(*text);
  try {
    const Value decoded =
        Unarchiver::open(bytes.toStdString(), BinaryDecoding::decodable).decodeAll();
    if (isEmpty(decoded)) return std::nullopt;
    for (const auto& candidate : candidates(decoded)) {
      if (auto string = readableString(candidate)) return textOf(*string);
    }
    return std::nullopt;
  } catch (const std::exception& error) {
    logUndecodable(error.what());
    return std::nullopt;
  }
}

}  // namespace lumra::imessage
