#pragma once

#include <QWidget>
#include <optional>

#include "conversation/text_fields/autocorrect_text_field.h"
#include "core/observable.h"

namespace lumra::core {
class AppSettingsRepository;
}

namespace lumra::conversation {

// The text box of the chat views and the compose editor: the autocorrect field with the user's
// three spelling settings (followed while it lives), dimmed and deaf to clicks while disabled,
// and deciding which of Up and Down move the caret and which go on to the chat view. The text
// and focus are the inner editor's. GUI thread.
class MessageInputWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kDisabledOpacity = 0.5;

  struct Config {
    bool enabled = true;
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    QFont font;
    QString placeholder;
    std::optional<int> maxLines;
    std::optional<QMargins> padding;
    // The scheduled-message editor keeps Up and Down in the field even on its first/last line.
    bool keepArrowKeys = false;
    bool autofocus = false;
  };

  struct CaretLines {
    bool first = false;
    bool last = false;
  };

  MessageInputWidget(core::AppSettingsRepository& settings, SpellCheckService& spellCheck,
                     Config config, QWidget* parent = nullptr);

  QPlainTextEdit& editor() { return _field->editor(); }
  AutocorrectTextField& field() { return *_field; }
  void setInputEnabled(bool enabled);
  bool isInputEnabled() const { return _enabled; }
  // Whether the caret stands on the text's first and on its last laid-out line.
  CaretLines caretLines() const;

 private:
  void applySettings();
  bool passesOutwards(const QKeyEvent& event) const;

  core::AppSettingsRepository& _settings;
  AutocorrectTextField* _field;
  bool _enabled = true;
  bool _keepArrowKeys;
  core::Subscription _settingsSubscription;
};

}  // namespace lumra::conversation
