#include "imessage/models/attributed_body_decoder.h"

#include <exception>
#include <string_view>

#include "core/logging/log_categories.h"
#include "imessage/typed_stream/foundation_objects.h"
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
  if (auto string = value.as<NSString>()) return &string->string;
  if (auto string = value.as<NSAttributedString>()) return &string->string;
  return nullptr;
}

// Length of the longest prefix of `bytes` made of whole, well-formed UTF-8 sequences.
std::size_t validUtf8Prefix(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return at;
    }
    if (at + length > bytes.size()) return at;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return at;
    }
    at += length;
  }
  return at;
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
  try {
    const Value decoded =
        Unarchiver::open(bytes.toStdString(), BinaryDecoding::decodable).decodeAll();
    if (isEmpty(decoded)) return std::nullopt;
    for (const auto& candidate : candidates(decoded)) {
      if (auto string = readableString(candidate)) {
        // A string whose archived length runs past its text (into the attribute runs) keeps
        // the text before the first malformed sequence instead of losing it all.
        const auto valid = validUtf8Prefix(*string);
        if (valid < string->size()) {
          qCDebug(core::lcImessage) << "Body text cut at a malformed UTF-8 sequence at" << valid;
        }
        return QString::fromUtf8(string->data(), static_cast<qsizetype>(valid)).trimmed();
      }
    }
    return std::nullopt;
  } catch (const std::exception& error) {
    qCDebug(core::lcImessage) << "Failed to deserialize archive:" << error.what();
    return std::nullopt;
  }
}

}  // namespace lumra::imessage
