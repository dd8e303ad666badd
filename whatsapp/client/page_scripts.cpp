/*
 * Returns the text of a page script from the Qt resources built into the program. pageScript()
 * registers the resources on first use, maps the enumerator to a file name and reads that file
 * anew on every call.
 */
#include "whatsapp/client/page_scripts.h"

#include <QFile>
#include <mutex>

#include "core/errors.h"

// The scripts live in a static library: nothing references them, so they are registered by
// hand before the first look-up.
static void initWhatsappScripts() {
  // This macro must be used outside any namespace, because it declares a function that lives at
  // global scope; hence the wrapper up here.
  Q_INIT_RESOURCE(whatsapp_scripts);
}

namespace lumra::whatsapp {
namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new script without a file name.
const char* fileName(PageScript script) {
  switch (script) {
    case PageScript::authStore:
      return "auth_store.js";
    case PageScript::signInState:
      return "sign_in_state.js";
    case PageScript::qr:
      return "qr.js";
    case PageScript::authListeners:
      return "auth_listeners.js";
    case PageScript::injectedTest:
      return "injected_test.js";
    case PageScript::store:
      return "store.js";
    case PageScript::wwebjs:
      return "wwebjs.js";
    case PageScript::eventListeners:
      return "event_listeners.js";
    case PageScript::me:
      return "me.js";
    case PageScript::signOut:
      return "sign_out.js";
    case PageScript::getChats:
      return "get_chats.js";
    case PageScript::getChatById:
      return "get_chat_by_id.js";
    case PageScript::getMessages:
      return "get_messages.js";
    case PageScript::syncChat:
      return "sync_chat.js";
    case PageScript::sendMessage:
      return "send_message.js";
    case PageScript::settleSend:
      return "settle_send.js";
    case PageScript::sendSeen:
      return "send_seen.js";
    case PageScript::muteChat:
      return "mute_chat.js";
    case PageScript::getRepliedMessage:
      return "get_replied_message.js";
    case PageScript::getReactions:
      return "get_reactions.js";
    case PageScript::sendReaction:
      return "send_reaction.js";
    case PageScript::getContactById:
      return "get_contact_by_id.js";
    case PageScript::getContactAbout:
      return "get_contact_about.js";
    case PageScript::getProfilePicUrl:
      return "get_profile_pic_url.js";
    case PageScript::createGroup:
      return "create_group.js";
    case PageScript::getWidByPhoneNumber:
      // Shorter than its enumerator, so file names cannot be derived from the enumerators by rule.
      return "get_wid_by_phone.js";
    case PageScript::getChatIdWithExactParticipantIds:
      return "get_chat_id_with_exact_participant_ids.js";
    case PageScript::downloadMedia:
      return "download_media.js";
  }
  // Reached only by a value that matches no case, such as a number cast to the enum.
  throw core::RangeError("Unknown page script");
}

}  // namespace

QString pageScript(PageScript script) {
  static std::once_flag once;
  // Threads asking for their first script together are held here until one of them has finished
  // registering.
  std::call_once(once, initWhatsappScripts);
  // PageScript::qr gives ":/whatsapp/scripts/qr.js"; the leading colon selects the resources
  // instead of the disk.
  QFile file(QStringLiteral(":/whatsapp/scripts/") + QLatin1String(fileName(script)));
  if (!file.open(QIODevice::ReadOnly))
    throw core::NotFoundError("Page script missing: " + file.fileName().toStdString());
  return QString::fromUtf8(file.readAll());
}

}  // namespace lumra::whatsapp
