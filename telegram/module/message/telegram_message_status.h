#pragma once

#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/observable.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

// What stands beside a message's time: the views of a channel post, the sending spinner or
// the read ticks, and a pencil once edited. Follows the post's views and the chat's read
// receipts itself; the ticks never go back. GUI thread only.
class TelegramMessageStatus final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGap = 4;

  TelegramMessageStatus(AccountSources sources, const nlohmann::json& message,
                        const std::optional<nlohmann::json>& chat, QWidget* parent = nullptr);

  // The row was built again with this message and chat.
  void setMessage(const nlohmann::json& message, const std::optional<nlohmann::json>& chat);

  // 0 while no ticks are shown, else 1 or 2.
  int ticks() const { return _ticks; }
  bool isSending() const { return _sending; }
  // The view count beside the eye; none without the eye.
  std::optional<QString> views() const { return _views; }
  bool isEdited() const { return _edited; }

 private:
  // The few fields of the message the status shows: a long chat keeps many built rows.
  struct Shown {
    std::int64_t chatId = 0;
    std::int64_t messageId = 0;
    bool outgoing = false;
    bool channelPost = false;
    bool sending = false;
    bool edited = false;
    // The views of the interaction info; none without one.
    std::optional<int> viewCount;
  };
  static Shown shownOf(const nlohmann::json& message);
  static std::optional<int> viewCountOf(const nlohmann::json& interactionInfo);

  void follow();
  void redraw();
  static int iconSize();

  AccountSources _sources;
  Shown _shown;
  // The chat's last read outgoing message; none without the chat.
  std::optional<std::int64_t> _lastReadOutbox;
  std::vector<core::Subscription> _subscriptions;
  bool _showReadState = false;
  int _ticks = 0;
  bool _sending = false;
  std::optional<QString> _views;
  bool _edited = false;
};

}  // namespace lumra::telegram
