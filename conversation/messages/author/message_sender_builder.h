#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"

namespace lumra::conversation {

// Draws the name of a message's author in whatever form it came, loading what it needs: the
// user's profile ("Me" until it has a name), a person of the people directory, a Telegram
// chat from the chat list (loading until found). GUI thread only.
class MessageSenderBuilder final : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(QWidget* parent, const std::optional<QString>& name,
                                         bool isLoading)>;
  static inline const QString kMe = QStringLiteral("Me");

  MessageSenderBuilder(MessageRowServices& services, const core::MessageSender& sender,
                       Builder builder, QWidget* parent = nullptr);

  QWidget* content() const { return _content; }

 private:
  void show(const std::optional<QString>& name, bool isLoading);
  void followUser();
  void followPerson(const core::MessageParticipantSender& sender);
  void followChat(core::UnifiedObjectId chatId);
  static QCoro::Task<> _loadDialog(QPointer<MessageSenderBuilder> self,
                                   MessageRowServices* services, core::UnifiedObjectId chatId);
  void followDialog(std::shared_ptr<core::UnifiedDialogEntity> dialog);
  void showDialogTitle();

  MessageRowServices& _services;
  Builder _builder;
  QWidget* _content = nullptr;
  std::shared_ptr<core::UnifiedDialogEntity> _dialog;
  core::Subscription _subscription;
  core::Subscription _primaryInfoSubscription;
};

}  // namespace lumra::conversation
