/*
 * Keeps a cache of option values that is filled from two sides: updateOption updates and answers
 * to getOption requests. Both go through addOption, which converts the JSON, overwrites the entry
 * under that name and notifies the listeners. getMaybeCached looks in the cache first and falls
 * back on get.
 */
#include "telegram/engine/providers/options_provider.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

bool isOptionValue(const json& value) {
  return td::typeOf(value).starts_with("optionValue");
}

std::optional<OptionValue> optionValueOf(const json& value) {
  const auto type = td::typeOf(value);
  const auto field = value.find("value");
  // An optionValueEmpty carries no value and ends here. isOptionValue still accepts it, so get
  // stores it as an entry without a value.
  if (field == value.end()) return std::nullopt;
  if (type == "optionValueBoolean" && field->is_boolean()) return field->get<bool>();
  if (type == "optionValueString" && field->is_string()) return field->get<std::string>();
  if (type == "optionValueInteger") return td::int64Field(value, "value");
  return std::nullopt;
}
}  // namespace

void OptionsProvider::updatesListener(const TdObject& update) {
  if (td::typeOf(*update) != "updateOption") return;
  addOption(update->value("name", std::string()), td::objectField(*update, "value"));
}

const std::optional<OptionValue>& OptionsProvider::addOption(const std::string& name,
                                                             const json& value) {
  auto& stored = _options[name];
  stored = optionValueOf(value);
  notifyListeners();
  // std::map keeps references valid when other names are inserted, so the result outlives further
  // options stored by a listener.
  return stored;
}

QCoro::Task<std::optional<OptionValue>> OptionsProvider::get(std::string name) {
  if (!box()) co_return std::nullopt;
  auto alive = lifetime();
  json request = {{"@type", "getOption"}, {"name", name}};
  const auto answer = co_await box()->invoke(std::move(request));
  // Expiry is tested first, since addOption touches members that are gone with the provider.
  if (alive.expired() || !answer || !isOptionValue(*answer)) co_return std::nullopt;
  co_return addOption(name, *answer);
}

QCoro::Task<std::optional<OptionValue>> OptionsProvider::getMaybeCached(std::string name) {
  // An entry without a value counts as a miss, so an option reported empty is asked for again on
  // each call.
  if (auto found = _options.find(name); found != _options.end() && found->second) {
    co_return std::optional<OptionValue>(found->second);  // a copy: the cache keeps its own
  }
  co_return co_await get(std::move(name));
}

}  // namespace lumra::telegram
