// The message input with the real spell checker: the suggestion card under a misspelt word while
// typing rests, and the revert card after Backspace took back the space after a correction.

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/mac_spell_check_service.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/analytics/analytics_repository.h"
#include "core/settings/app_settings_repository.h"
#include "platform/spell_checker/hunspell_spell_checker.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::testing {
namespace {

// A chat view's foot: the input with its attachment and send buttons, typed into key by key.
class MessageInputScene final : public QWidget {
 public:
  explicit MessageInputScene(const QString& scratch)
      : _preferences(scratch + "/preferences.ini", QSettings::IniFormat) {
    setAutoFillBackground(true);
    resize(520, 200);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    _input = new conversation::NewMessageInputWidget(
        _settings, _spellCheck, true, new conversation::SendMessageButton(true, [] {}),
        new conversation::AttachmentButton([] {}));
    column->addWidget(_input);
    column->addSpacing(40);
    show();
    _input->editor().setFocus();
  }

  // Text that needs no checking, put in at once.
  void prefill(const QString& text) {
    _input->editor().setPlainText(text);
    _input->editor().moveCursor(QTextCursor::End);
    waitFor([this] { return !_input->field().state().isProcessing(); });
  }
  void type(const QString& text) {
    for (const auto c : text) {
      QTest::keyClick(&_input->editor(), c.toLatin1());
      waitFor([this] { return !_input->field().state().isProcessing(); });
    }
  }
  void press(Qt::Key key) { QTest::keyClick(&_input->editor(), key); }
  conversation::AutocorrectTextField& field() { return _input->field(); }

 private:
  SilentLogger _logger;
  QNetworkAccessManager _network;
  QSettings _preferences;
  core::AnalyticsRepository _analytics{_logger, _network, QUrl()};
  core::AppSettingsRepository _settings{_preferences, _analytics};
  platform::HunspellSpellChecker _checker;
  conversation::MacSpellCheckService _spellCheck{_checker};
  conversation::NewMessageInputWidget* _input = nullptr;
};

const ScreenRegistration suggestions("message_input_suggestions", [](const QString& scratch) {
  auto scene = std::make_unique<MessageInputScene>(scratch);
  scene->prefill("Lunch on Friday sounds great, see you at the resturan");
  scene->type("t");
  auto& field = scene->field();
  waitFor([&field] { return field.suggestionsView() != nullptr; });
  scene->press(Qt::Key_Up);
  scene->press(Qt::Key_Right);
  return scene;
});

const ScreenRegistration revert("message_input_revert", [](const QString& scratch) {
  auto scene = std::make_unique<MessageInputScene>(scratch);
  scene->prefill("Sure, I will bring ");
  scene->type("teh ");
  scene->press(Qt::Key_Backspace);
  auto& field = scene->field();
  waitFor([&field] { return field.revertView() != nullptr; });
  return scene;
});

}  // namespace
}  // namespace lumra::testing
