#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

#include "features/chat_suggestions/chat_suggestion_models.h"

namespace lumra::conversation {

class ChatMessageSuggestionWidget;

// The numbered reply suggestions under the newest message, 1 to n from the top. While they load
// (and were not there when the chat opened) three numbered placeholders show that cannot be
// pressed; entries fade in, and the box eases into its new height.
class MessageSuggestionsSliverList final : public QWidget {
  Q_OBJECT
 public:
  using Suggestion = features::ChatMessageSuggestionDto;
  static constexpr int kLoadingCount = 3;

  MessageSuggestionsSliverList(std::vector<Suggestion> suggestions,
                               std::function<void(const Suggestion&)> onPressed, bool isLoading,
                               bool showImmediately, QWidget* parent = nullptr);

  // Shows new suggestions or loading state in place, easing from the old height to the new.
  void setSuggestions(std::vector<Suggestion> suggestions, bool isLoading);

  // The entries from the top.
  std::vector<ChatMessageSuggestionWidget*> entries() const;

 private:
  void rebuild(bool animated);

  std::vector<Suggestion> _suggestions;
  std::function<void(const Suggestion&)> _onPressed;
  bool _isLoading;
  bool _showImmediately;
  QVariantAnimation* _resize;
};

}  // namespace lumra::conversation
