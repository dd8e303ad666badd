#pragma once

#include <QWidget>
#include <optional>

#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"
#include "core/dialogs/rich_text_span.h"

namespace lumra::conversation {

// The box quoting the message a message answers; pressing it asks the chat view to scroll
// there when the message is known. Inside a lit row its background turns to the page's, half
// transparent. What it shows is fixed when it is built.
class UnifiedRepliedMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 600;

  // `rowTheme` is null outside a message row.
  UnifiedRepliedMessageWidget(MessageRowServices& services,
                              std::optional<core::UnifiedObjectId> messageId, QString messageSpan,
                              core::MessageSender sender, QWidget* attachmentPreview,
                              core::ValueNotifier<CurrentMessageTheme>* rowTheme,
                              QWidget* parent = nullptr);
  // The quoted content as the messenger's rich preview, built from escaped pieces.
  UnifiedRepliedMessageWidget(MessageRowServices& services,
                              std::optional<core::UnifiedObjectId> messageId,
                              const core::RichTextSpan& messageSpan, core::MessageSender sender,
                              QWidget* attachmentPreview,
                              core::ValueNotifier<CurrentMessageTheme>* rowTheme,
                              QWidget* parent = nullptr);

  QColor backgroundColor() const;
  void press();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  UnifiedRepliedMessageWidget(MessageRowServices& services,
                              std::optional<core::UnifiedObjectId> messageId, QWidget* quoted,
                              core::MessageSender sender, QWidget* attachmentPreview,
                              core::ValueNotifier<CurrentMessageTheme>* rowTheme, QWidget* parent);

  core::AppEventsRepository& _appEvents;
  std::optional<core::UnifiedObjectId> _messageId;
  bool _highlighted = false;
  core::Subscription _themeSubscription;
};

// The quote's placeholder while the quoted message loads.
class UnifiedRepliedMessageLoadingWidget final : public QWidget {
  Q_OBJECT
 public:
  explicit UnifiedRepliedMessageLoadingWidget(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumra::conversation
