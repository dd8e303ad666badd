#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace lumra::conversation {

// Asks the user for one image file in a file dialog over `parent`'s window; none when they
// cancelled.
QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent);

}  // namespace lumra::conversation
