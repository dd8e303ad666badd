// A WhatsApp group open in the app over the real module, the headless Chromium and the fake web
// client playing the seed: every kind of row, then the reply preview above the input. Render it
// in a network namespace with only loopback.

#include <QVBoxLayout>

#include "app/root_dependency.h"
#include "app_scene.h"
#include "conversation/chat/chat_view.h"
#include "conversation/message_list/message_list_view.h"
#include "core/routing/app_routes.h"
#include "inbox/chats/chats_view.h"
#include "inbox/chats/chats_view_state.h"
#include "screen_registry.h"
#include "screen_wait.h"
#include "testing/local_run/local_run_modules.h"
#include "whatsapp/chat/whatsapp_chat_page.h"
#include "whatsapp/chat/whatsapp_chat_view.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// open() finds the group by comparing titles exactly, so the seed file must hold a chat with this
// very title.
const QString kGroupTitle = QStringLiteral("Study group");

// The scene closes the browser before it goes, as quitting the app does.
class WhatsappChatScene final : public QWidget {
 public:
  // The zero delay lets the web client pair without a wait. The constructor returns with the
  // WhatsApp tab selected, which open() relies on when it searches the filtered chats.
  explicit WhatsappChatScene(const QString& scratch)
      : _seed(loadSeed(defaultSeedPath())),
        _scene(new AppScene(scratch, core::routing::kChatsRoute,
                            localRunModules(_seed, std::nullopt,
                                            std::make_shared<LocalWhatsapp>(_seed, 0ms)))) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(_scene);
    resize(_scene->size());
    // The message list builds its rows once it is shown.
    show();
    // The condition also stores the view it finds. module(), open() and the destructor all go
    // through _chats, so nothing may call them before this wait has succeeded.
    waitFor([&] { return (_chats = _scene->findChild<inbox::ChatsView*>()) != nullptr; });
    const inbox::ChatsTabFilterMessenger whatsappTab{core::MessengerId::whatsapp};
    // The tab appears once the messenger's module is ready, and selecting it earlier would do
    // nothing.
    waitFor([&] { return _chats->tabBar().itemOf(whatsappTab) != nullptr; });
    QCoro::waitFor(_chats->state().splitInboxes().selectFilterTab(whatsappTab));
  }
  // The destructor body runs before QWidget deletes its children, so _chats and the module behind
  // it still exist while this blocks until the closing is done.
  ~WhatsappChatScene() override { QCoro::waitFor(module().onAppWillClose()); }

  whatsapp::WhatsappChatModule& module() {
    return app::root(_chats).chatModulesAggregator->getModule<whatsapp::WhatsappChatModule>();
  }

  // Adds what the seed's chats lack to the group: a member's text with reactions, a taken-back
  // message, a location, a file and a message of a type the app does not draw.
  void addRowsTo(const QString& chatId) {
    // The chat and its client must be up by now, because the pointer is used unchecked.
    auto& client = *module().client();
    const auto seeded = QCoro::waitFor(client.getMessages(chatId, {.limit = 10}));
    QString member;
    // The last match among the fetched messages wins. Without a message from somebody else, member
    // stays empty and the added rows carry no author.
    for (const auto& message : seeded)
      if (!message.fromMe() && message.rawAuthor) member = message.rawAuthor->serialized;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Runs one call of the page's fake client and blocks for its result. The elements of the JSON
    // array arrive as args, so args[0] in the call is the first element.
    const auto fake = [&](const QString& call, json args) {
      return QCoro::waitFor(client.evaluate("(...args) => window.fake." + call, std::move(args)));
    };
    const std::string chat = chatId.toStdString();
    const std::string author = member.toStdString();
    // The five rows are dated one minute apart, from 300 to 60 seconds ago, so X1 to X5 stand in
    // that order. The id that comes back is the key for the flag and the reactions set next.
    const auto text = fake("addMessage(args[0])",
                           json::array({{{"chat", chat}, {"id", "X1"}, {"author", author},
                                         {"t", now - 300}, {"body", "Notes from Tuesday are up"}}}));
    QCoro::waitFor(client.evaluate("(id) => window.Store.Msg.get(id).set('hasReaction', true)",
                                   json::array({text})));
    // The outer array is the argument list and the inner one the list of reactions, so both go in
    // one call: one from the member, one of the user's own.
    fake("react(args[0])", json::array({json::array(
                               {{{"message", text}, {"emoji", "😂"}, {"sender", author}, {"id", "XR1"}},
                                {{"message", text}, {"emoji", "👍"}, {"sender", "4917600000000@c.us"},
                                 {"id", "XR2"}, {"fromMe", true}}})}));
    fake("addMessage(args[0])", json::array({{{"chat", chat}, {"id", "X2"}, {"author", author},
                                              {"t", now - 240}, {"type", "revoked"}, {"body", ""}}}));
    fake("addMessage(args[0])", json::array({{{"chat", chat}, {"id", "X3"}, {"author", author},
                                              {"t", now - 180}, {"type", "location"}, {"body", ""}}}));
    fake("addMedia(args[0])", json::array({{{"chat", chat}, {"id", "X4"}, {"author", author},
                                            {"t", now - 120}, {"mimetype", "application/pdf"},
                                            {"filename", "syllabus.pdf"}, {"bytes", "%PDF-1.4"}}}));
    // This row takes two steps: addMedia returns the message's id, and decrypt then needs that id
    // to give the message the type 'order'.
    const auto order = fake("addMedia(args[0])", json::array({{{"chat", chat}, {"id", "X5"},
                                                               {"author", author}, {"t", now - 60},
                                                               {"mimetype", "application/x-order"}}}));
    fake("decrypt(args[0], {type: 'order'})", json::array({order}));
  }

  // Opens the group and waits for its rows.
  whatsapp::WhatsappChatView& open() {
    int index = -1;
    QString chatId;
    waitFor([&] {
      const auto& chats = _chats->state().chats().filteredChats();
      // The index < 0 test ends the search at the first match. The whole search runs again on each
      // check of the wait, because the chat may not be listed yet.
      for (std::size_t i = 0; i < chats.size() && index < 0; ++i) {
        const auto& info = chats[i]->primaryInfo();
        if (info && info->title() == kGroupTitle) {
          index = int(i);
          chatId = chats[i]->id().toNativeValueString();
        }
      }
      return index >= 0;
    });
    // The rows are added before the chat is focused, so they are already in the client when the
    // page opens.
    addRowsTo(chatId);
    _chats->state().focusing().focusIndex(index);
    whatsapp::WhatsappChatPage* page = nullptr;
    // The page stays null until the pane is a chat view holding a WhatsApp page. Items alone are
    // not enough, as the picture needs built rows: more than 8 means at least nine. addRowsTo()
    // supplies five messages, so the seed has to bring the others.
    waitFor([&] {
      auto* pane = dynamic_cast<conversation::ChatView*>(_chats->chatPane());
      page = pane ? qobject_cast<whatsapp::WhatsappChatPage*>(pane->chatWidget().page()) : nullptr;
      return page && page->view().wm().messagesState().items().size() >= 9 &&
             page->view().messageList().builtRowCount() > 8;
    });
    return page->view();
  }

 private:
  // Must stay declared before _scene: members are initialised in this order, and the modules given
  // to _scene are built from _seed.
  std::vector<SeedDialog> _seed;
  // Owned through Qt: adding it to the layout makes this widget its parent.
  AppScene* _scene;
  inbox::ChatsView* _chats = nullptr;
};

const ScreenRegistration whatsappChat("whatsapp_chat", [](const QString& scratch) {
  auto scene = std::make_unique<WhatsappChatScene>(scratch);
  scene->open();
  return scene;
});

const ScreenRegistration reply("whatsapp_chat_reply", [](const QString& scratch) {
  auto scene = std::make_unique<WhatsappChatScene>(scratch);
  auto& view = scene->open();
  // The loop goes on after a match, so with several images the last one is selected last. Without
  // an image the wait below has no reply tile to find.
  for (const auto& state : view.wm().messagesState().items())
    if (state->message().hasMedia() && state->message().type == whatsapp::MessageTypes::image)
      view.wm().onSelectedMessageToReply(state);
  waitFor([&] { return view.replyTile() != nullptr; });
  return scene;
});

}  // namespace
}  // namespace lumra::testing
