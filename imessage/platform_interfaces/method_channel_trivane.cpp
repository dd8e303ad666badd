/*
 * Forwards the iMessage operations to the native plug-in over a method channel and turns its
 * folder answer into a path to `chat.db`. The path lookup first tries the stored grant, asks for
 * access when that yields no folder, and then checks that the file exists. The three actions just
 * pack their arguments and await the call, so a channel error passes straight to the caller.
 */
#include "imessage/platform_interfaces/method_channel_trivane.h"

#include <QDebug>
#include <QFileInfo>

#include "core/errors.h"
#include "core/logging/log_categories.h"

namespace lumra::imessage {

namespace {

using nlohmann::json;

// An answer of another JSON type, null included, counts as no folder rather than as an error.
std::optional<QString> folderOf(const json& answer) {
  if (!answer.is_string()) return std::nullopt;
  return QString::fromStdString(answer.get<std::string>());
}

QString databaseIn(const QString& folder) { return folder + QStringLiteral("/chat.db"); }

// Argument maps are built outside the coroutines: the compiler cannot keep a braced list of
// literals alive across a suspension.
json targetAndText(const QString& to, const QString& with) {
  return {{"to", to.toStdString()}, {"with", with.toStdString()}};
}

json buddiesAndMessage(const QStringList& buddies, const QString& message) {
  // Made an array explicitly, so an empty list is sent as [] and not as null.
  json addresses = json::array();
  for (const auto& buddy : buddies) addresses.push_back(buddy.toStdString());
  return {{"buddies", addresses}, {"message", message.toStdString()}};
}

}  // namespace

QCoro::Task<std::optional<QString>> MethodChannelTrivane::restoreAccess() {
  try {
    co_return folderOf(co_await _channel.invokeMethod("restoreAccess"));
  } catch (const std::exception& error) {
    // The failure ends here as a debug line, so messagesDbPath() can go on to request access.
    qCDebug(core::lcImessage).noquote() << "Failed to restore access:" << error.what();
    co_return std::nullopt;
  }
}

// Wraps messagesDbPath() so that whatever fails in it is logged in one place and rethrown
// unchanged.
QCoro::Task<QString> MethodChannelTrivane::getMessagesDbPath() {
  try {
    co_return co_await messagesDbPath();
  } catch (const std::exception& error) {
    qCDebug(core::lcImessage).noquote() << "Error getting Messages database path:" << error.what();
    throw;
  }
}

QCoro::Task<QString> MethodChannelTrivane::messagesDbPath() {
  auto folder = co_await restoreAccess();
  if (!folder) {
    try {
      folder = folderOf(co_await _channel.invokeMethod("requestAccess"));
    } catch (const std::exception& error) {
      qCDebug(core::lcImessage).noquote() << "Failed to request access:" << error.what();
      throw;
    }
  }
  // Reached without an exception when the request was answered with something other than a string.
  if (!folder) throw core::Error("Failed to get Messages database path - access denied");
  const auto database = databaseIn(*folder);
  if (!QFileInfo::exists(database))
    throw core::Error("chat.db not found at: " + database.toStdString());
  co_return database;
}

// True means that a folder came back; messagesDbPath() is what checks for `chat.db` in it.
QCoro::Task<bool> MethodChannelTrivane::hasMessagesDbPathAccess() {
  co_return (co_await restoreAccess()).has_value();
}

// The strings are taken by value so that the coroutine frame owns them while it is suspended.
QCoro::Task<> MethodChannelTrivane::performEmoji(QString messageGuid, QString reactionText) {
  co_await _channel.invokeMethod("performEmoji", targetAndText(messageGuid, reactionText));
}

QCoro::Task<> MethodChannelTrivane::addReply(QString messageGuid, QString text) {
  co_await _channel.invokeMethod("addReply", targetAndText(messageGuid, text));
}

QCoro::Task<> MethodChannelTrivane::composeChat(QStringList addresses, QString text) {
  co_await _channel.invokeMethod("composeChat", buddiesAndMessage(addresses, text));
}

}  // namespace lumra::imessage
