#pragma once

#include <QDateTime>
#include <functional>

#include "core/clock.h"
#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// Asks for a point in time: the typed text read as a date when it lies ahead, then "Two hours
// from now", "Tomorrow" and "Next week". Never prefilled.
class DateInputParam final : public TypedCommandInputParam<DateSuggestion> {
 public:
  // `is24HourFormat` is asked afresh for every suggestion made.
  DateInputParam(QString prompt, std::function<bool()> is24HourFormat, const core::Clock& clock)
      : TypedCommandInputParam(std::move(prompt)),
        _is24HourFormat(std::move(is24HourFormat)),
        _clock(clock) {}

  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;
  // The same steps at a given moment.
  SuggestionList suggestionsAt(const QString& query, const QDateTime& now) const;

 private:
  std::function<bool()> _is24HourFormat;
  const core::Clock& _clock;
};

// Times typed without a separator read as times: "930pm" → "9:30 pm", "0915AM" → "9:15 am";
// "tomorrow and 5pm" → "tomorrow 5pm".
QString formatTimeString(const QString& text);

}  // namespace lumra::inbox
