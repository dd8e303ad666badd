/*
 * Collects return addresses and describes each as well as the dynamic loader allows: demangled
 * symbol with module, module with offset, or the bare address.
 */
#include "core/logging/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <QFileInfo>
#include <array>
#include <cstdlib>
#include <memory>

namespace lumra::core {

namespace {
// A deeper stack loses its outermost frames.
constexpr int kMaxFrames = 64;

QString demangle(const char* symbol) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free; a symbol it rejects is shown as it
  // stands.
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return QString::fromUtf8(status == 0 && name ? name.get() : symbol);
}

QString describeFrame(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) {
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(address), 0, 16);
  }
  const QString module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
  if (info.dli_sname) return demangle(info.dli_sname) + QStringLiteral(" (") + module + ')';
  // Counted from the module's load base, so it does not depend on where the module was loaded:
  // 0x7f0000001234 with base 0x7f0000000000 gives +0x1234.
  const auto offset =
      reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
  return module + QStringLiteral("+0x") + QString::number(offset, 16);
}
}  // namespace

StackTrace StackTrace::current() {
  std::array<void*, kMaxFrames> addresses{};
  const int count = backtrace(addresses.data(), kMaxFrames);
  StackTrace trace;
  for (int i = 0; i < count; ++i) trace.frames.push_back(describeFrame(addresses[i]));
  return trace;
}

}  // namespace lumra::core
