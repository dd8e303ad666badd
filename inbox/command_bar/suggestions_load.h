#pragma once

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/observable.h"
#include "inbox/command_bar/command_input_suggestion.h"

namespace lumra::inbox {

// The suggestions of one parameter step as they load. Every keystroke starts a new fetch; only
// the newest fetch may change the state, so a slow earlier fetch never replaces the list of a
// later one. The last list stays shown while a newer fetch runs. GUI thread only.
class SuggestionsLoad : public core::ChangeNotifier {
 public:
  using Fetch = std::function<QCoro::Task<SuggestionList>()>;

  const std::optional<SuggestionList>& data() const { return _data; }
  bool isLoading() const { return _isLoading; }
  std::exception_ptr error() const { return _error; }

  void reload(Fetch fetch);
  void dispose() override;

 private:
  QCoro::Task<> run(Fetch fetch, int generation);

  std::optional<SuggestionList> _data;
  bool _isLoading = false;
  std::exception_ptr _error;
  int _generation = 0;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
