// Message rows as every chat view shows them: runs of one author, a link, a lit row, and a
// row's menu.

#include <QCoroTask>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/unified_message_widget.h"
#include "core/ui/theme.h"
#include "platform/url_opener/recording_url_opener.h"
#include "screen_registry.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::testing {
namespace {

using conversation::UnifiedMessage;
using conversation::UnifiedMessageWidget;

// A group chat's rows over a fake WhatsApp module and people held in memory.
class MessageRowsScreen final : public QWidget {
 public:
  MessageRowsScreen(const QString& scratch, bool menu) : _images(scratch + "/images") {
    resize(760, 420);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, core::ui::appTheme().colors.card);
    setPalette(palette);
    _aggregator->initMappers();
    _user.setData(core::UserEntity{.id = "me", .displayName = "Ada Lovelace"});
    const auto ann = addPerson("ann", "Ann Berg");
    const auto olaf = addPerson("olaf", "Olaf Nilsen");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    const QDateTime at(QDate(2026, 3, 5), QTime(15, 7));
    add(column, ann, at, "Who is in for the climbing trip on Saturday?", true);
    add(column, ann, at.addSecs(60), "Details are on example.com/trip, write to ann@x.io", false);
    auto* lit = add(column, olaf, at.addSecs(300), "Count me in!", true);
    add(column, core::MessageMyProfileSender{}, at.addSecs(420), "Me too, I'll bring the rope.", true);
    column->addStretch(1);
    lit->_setCurrentHighlighted(true);
    if (menu) {
      QTimer::singleShot(50, lit, [lit] { lit->menuButton().showPopoverMenu(QPoint(560, 30)); });
    }
  }
  ~MessageRowsScreen() override {
    _popovers.close();
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    _aggregator->dispose();
  }

 private:
  core::MessageSender addPerson(const QString& account, const QString& name) {
    const auto id = _module().id(account);
    const auto person = QCoro::waitFor(_people.fetchParticipantByMessengerParticipant(id, name, {}, {}));
    Q_UNUSED(person);
    return core::MessageParticipantSender{id, _module().id("group")};
  }
  FakeChatModule& _module() { return *_whatsapp; }
  static std::unique_ptr<core::ChatModulesAggregator> aggregatorOf(FakeChatModule* module) {
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.emplace_back(module);
    return std::make_unique<core::ChatModulesAggregator>(std::move(modules));
  }
  UnifiedMessageWidget* add(QVBoxLayout* column, core::MessageSender sender, QDateTime date,
                            QString text, bool first) {
    auto* row = new UnifiedMessageWidget(
        _services, _popovers,
        UnifiedMessage{.messageId = _module().id(text.left(8)),
                       .sender = std::move(sender),
                       .showProfileInfo = first,
                       .date = std::move(date),
                       .messageText = std::move(text),
                       .messageInGroup = true,
                       .onReply = [] {},
                       .reactions = conversation::ReactionMenuDependency<QString>{
                           .isSelected = [](const QString& o) { return o == "❤️"; },
                           .onSelected = [](const QString&) {},
                           .options = [] { return emoji(); },
                           .iconBuilder = [](QWidget* parent, const QString& o, int size) {
                             auto* label = new QLabel(o, parent);
                             QFont font = label->font();
                             font.setPixelSize(size * 3 / 4);
                             label->setFont(font);
                             return label;
                           },
                       }.loader()},
        this);
    column->addWidget(row);
    return row;
  }
  static QCoro::Task<std::vector<QString>> emoji() {
    co_return std::vector<QString>{"👍", "❤️", "😂", "😮", "😢", "🙏"};
  }

  core::AppEventsRepository _events;
  FakeParticipants _people;
  core::FutureNotifier<std::optional<core::UserEntity>> _user;
  core::ui::NetworkImageCache _images;
  platform::RecordingUrlOpener _opener;
  // Owned by the aggregator.
  FakeChatModule* _whatsapp = new FakeChatModule(core::MessengerId::whatsapp);
  std::unique_ptr<core::ChatModulesAggregator> _aggregator = aggregatorOf(_whatsapp);
  conversation::MessageRowServices _services{
      .appEvents = _events,
      .aggregator = *_aggregator,
      .participants = _people,
      .user = _user,
      .images = _images,
      .urlOpener = _opener,
      .timePattern = "h:mm AP",
  };
  conversation::MessagePopoverController _popovers;
};

const ScreenRegistration rows("message_rows", [](const QString& scratch) {
  return std::make_unique<MessageRowsScreen>(scratch, false);
});
const ScreenRegistration menu("message_menu", [](const QString& scratch) {
  return std::make_unique<MessageRowsScreen>(scratch, true);
});

}  // namespace
}  // namespace lumra::testing
