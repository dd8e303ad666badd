#pragma once

#include <QString>

#include "telegram/engine/accounts/tdlib_parameters.h"

namespace lumra::testing {

// Parameters the real and the scripted TDLib accept offline (TDLib refuses an API id of 0),
// for an account in `supportFolder`.
inline telegram::TdlibParametersSource placeholderParameters(const QString& supportFolder) {
  return {.supportFolder = supportFolder,
          .apiId = 1,
          .apiHash = QStringLiteral("0123456789abcdef0123456789abcdef"),
          .keyPrefix = QStringLiteral("tgk"),
          .applicationVersion = QStringLiteral("1.0"),
          .localeName = QStringLiteral("en_US"),
          .device = {.modelIdentifier = QStringLiteral("TestMachine1,1"),
                     .osRelease = QStringLiteral("6.1"),
                     .systemGuid = QStringLiteral("5f0c6a1e9b7d4c2a8e3f1b0d9c8a7e6f")}};
}

}  // namespace lumra::testing
