/*
 * Builds the common ground for message rows: a fake module joins an aggregator, the services refer
 * to that and to the other members, and a column stacks the rows. People are added by waiting for
 * the directory's answer, so they exist when the call returns. Teardown runs from the users to the
 * used: popovers, then rows, then the aggregator.
 */
#include "rows_screen.h"

#include <QCoroTask>

#include "core/ui/theme.h"

namespace lumra::testing {

RowsScreen::RowsScreen(const QString& scratch, QSize size,
                       std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> others)
    : _images(scratch + "/images") {
  resize(size);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, core::ui::appTheme().colors.card);
  setPalette(palette);
  auto modules = std::move(others);
  // The raw pointer becomes a `unique_ptr` in the vector, so it must not be deleted elsewhere.
  modules.emplace_back(_whatsapp);
  _aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
  _aggregator->initMappers();
  _services = std::make_unique<conversation::MessageRowServices>(conversation::MessageRowServices{
      .appEvents = _events,
      .aggregator = *_aggregator,
      .participants = _people,
      .user = _user,
      .images = _images,
      .urlOpener = _opener,
      .timePattern = "h:mm AP",
  });
  _user.setData(core::UserEntity{.id = "me", .displayName = "Ada Lovelace"});
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 12, 0, 12);
  _column->setSpacing(0);
}

RowsScreen::~RowsScreen() {
  _popovers.close();
  // QWidget would delete the rows only after the members are gone, while their services are still
  // needed.
  for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
  _aggregator->dispose();
}

core::ParticipantEntity RowsScreen::addParticipant(const QString& account, const QString& name) {
  return QCoro::waitFor(
      _people.fetchParticipantByMessengerParticipant(module().id(account), name, {}, {}));
}

core::MessageSender RowsScreen::addPerson(const QString& account, const QString& name) {
  addParticipant(account, name);
  return core::MessageParticipantSender{module().id(account), module().id("group")};
}

}  // namespace lumra::testing
