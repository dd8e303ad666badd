#include "imessage/typed_stream/bplist_reader.h"

#include <plist/plist.h>

#include <array>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "imessage/typed_stream/bplist_shape.h"

namespace lumra::imessage {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLongKeys{{
    {"ec", "editedContent"},
    {"ep", "editedParts"},
    {"rp", "retractedParts"},
    {"euh", "editingUserHandle"},
    {"bcg", "backwardsCompatibilityGuid"},
    {"d", "date"},
    {"t", "text"},
    {"otr", "originalTextRange"},
    {"amc", "associatedMessageContent"},
    {"ams", "associatedMessageSummary"},
}};

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr std::int64_t kReferenceDateOffset = 978307200;

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

std::string_view longKey(std::string_view key) {
  for (auto [shortKey, longName] : kLongKeys) {
    if (key == shortKey) return longName;
  }
  return {};
}

plist_t dictItem(plist_t dict, const char* key) {
  return plist_dict_get_item(dict, key);
}

Value convert(plist_t node, int depth, bool postProcess);

Value convertDict(plist_t node, int depth, bool postProcess) {
  auto size = plist_dict_get_size(node);
  if (postProcess) {
    if (auto zero = dictItem(node, "0"); zero && !dictItem(node, "1")) {
      return convert(zero, depth + 1, true);
    }
    auto lo = dictItem(node, "lo");
    auto le = dictItem(node, "le");
    if (size == 2 && lo && le) {
      return Value::list({convert(lo, depth + 1, false), convert(le, depth + 1, false)});
    }
  }
  Value::Map entries;
  Value::Map renamed;
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(node, &iterator);
  for (;;) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iterator, &rawKey, &item);
    if (!item) {
      free(rawKey);
      break;
    }
    std::string key(rawKey ? rawKey : "");
    free(rawKey);
    auto value = convert(item, depth + 1, postProcess);
    auto longName = postProcess ? longKey(key) : std::string_view();
    if (longName.empty()) {
      entries.emplace_back(Value::text(std::move(key)), std::move(value));
    } else {
      renamed.emplace_back(Value::text(std::string(longName)), std::move(value));
    }
  }
  free(iterator);
  for (auto& entry : renamed) entries.push_back(std::move(entry));
  return Value::map(std::move(entries));
}

Value convert(plist_t node, int depth, bool postProcess) {
  if (depth > BPlistReader::kMaxDepth) throw core::FormatError("Property list nested too deeply");
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Value::boolean(value != 0);
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return Value::integer(static_cast<std::int64_t>(value));
    }
    case PLIST_UID: {
      std::uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Value::integer(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Value::real(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      std::uint64_t length = 0;
      auto text = plist_get_string_ptr(node, &length);
      return Value::text(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      auto bytes = plist_get_data_ptr(node, &length);
      return Value::bytes(std::string(bytes ? bytes : "", bytes ? length : 0));
    }
    case PLIST_DATE: {
      std::int32_t seconds = 0;
      std::int32_t micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      auto sinceEpoch =
          std::chrono::seconds(kReferenceDateOffset + seconds) + std::chrono::microseconds(micros);
      return Value::date(Date{std::chrono::sys_time<std::chrono::microseconds>(sinceEpoch)});
    }
    case PLIST_ARRAY: {
      Value::List elements;
      auto size = plist_array_get_size(node);
      elements.reserve(size);
      for (std::uint32_t i = 0; i < size; ++i) {
        elements.push_back(convert(plist_array_get_item(node, i), depth + 1, postProcess));
      }
      return Value::list(std::move(elements));
    }
    case PLIST_DICT:
      return convertDict(node, depth, postProcess);
    default:
      return {};
  }
}

}  // namespace

Value BPlistReader::read() const {
  if (_data.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw core::FormatError("Property list too large");
  }
  checkBPlistShape(_data);
  plist_t root = nullptr;
  plist_from_bin(_data.data(), static_cast<std::uint32_t>(_data.size()), &root);
  if (!root) throw core::FormatError("Invalid binary property list");
  PlistPtr owner(root);
  return convert(root, 0, true);
}

}  // namespace lumra::imessage
