#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace lumra::platform {

// An element of another application's user interface, as an opaque reference.
struct AXElementRef {
  QString id;
  bool operator==(const AXElementRef&) const = default;
};

// Result codes of the calls below; anything but success means the call did nothing.
namespace ax_error {
constexpr int success = 0;
constexpr int failure = -25200;
constexpr int cannotComplete = -25204;
constexpr int attributeUnsupported = -25205;
constexpr int actionUnsupported = -25206;
constexpr int noValue = -25212;
}  // namespace ax_error

// An attribute's value: a text, a boolean, a list of elements, or none of these (monostate).
using AXValue = std::variant<std::monostate, QString, bool, std::vector<AXElementRef>>;

struct AXAttributeRead {
  int error = ax_error::success;
  AXValue value{};
};

struct AXActionNames {
  int error = ax_error::success;
  std::optional<QStringList> names{};
};

// Reads, writes and acts on the elements of other applications' windows.
class Accessibility {
 public:
  virtual ~Accessibility() = default;

  virtual AXElementRef applicationElement(qint64 processIdentifier) = 0;
  virtual AXAttributeRead copyAttributeValue(const AXElementRef& element,
                                             const QString& attribute) = 0;
  virtual AXActionNames copyActionNames(const AXElementRef& element) = 0;
  virtual int performAction(const AXElementRef& element, const QString& action) = 0;
  virtual int setAttributeValue(const AXElementRef& element, const QString& attribute,
                                const AXValue& value) = 0;
};

}  // namespace lumra::platform
