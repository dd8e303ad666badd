#pragma once

#include <exception>
#include <functional>
#include <string>

namespace lumra::core {

// Where failures nobody awaited end up. The logger installs itself here at start; until then
// they go to Qt's message handler.
using UncaughtErrorHandler = std::function<void(const std::string& context, std::exception_ptr)>;

// The context of an exception that escaped a widget's event handler.
inline constexpr char kWidgetEventContext[] = "widget event";

void setUncaughtErrorHandler(UncaughtErrorHandler handler);
void reportUncaughtError(const std::string& context, std::exception_ptr error);

// The message of an exception pointer, for logs and toasts.
std::string describeError(std::exception_ptr error);

}  // namespace lumra::core
