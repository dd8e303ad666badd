#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "telegram/engine/providers/tdlib_data_events_provider.h"

namespace lumra::telegram {

// A TDLib option's value: optionValueBoolean, optionValueString or optionValueInteger.
using OptionValue = std::variant<bool, std::string, std::int64_t>;

// TDLib's options as reported, and look-ups of the others ("my_id" among them). Notifies at
// every stored option.
class OptionsProvider : public TdlibDataEventsProvider {
 public:
  OptionsProvider() : TdlibDataEventsProvider("OptionsProvider") {}

  // Asks TDLib; nothing (and nothing stored) when the answer is not an option value.
  QCoro::Task<std::optional<OptionValue>> get(std::string name);
  // The stored value, or `get` when there is none.
  QCoro::Task<std::optional<OptionValue>> getMaybeCached(std::string name);

  // Every option reported so far; a name reported empty has no value.
  const std::map<std::string, std::optional<OptionValue>>& options() const { return _options; }

 protected:
  void updatesListener(const TdObject& update) override;

 private:
  const std::optional<OptionValue>& addOption(const std::string& name, const nlohmann::json& value);

  std::map<std::string, std::optional<OptionValue>> _options;
};

}  // namespace lumra::telegram
