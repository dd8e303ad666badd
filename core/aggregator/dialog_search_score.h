#pragma once

#include <QString>

#include "core/dialogs/base_unified_dialog_entity.h"

namespace lumra::core {

// A module's score (40 without one), raised for one-to-one dialogs and for titles that contain
// (x2) or start with (x8 more) the query, but only for scores of 50 and above.
// `lowerQuery` is the query in lower case.
int adjustedSearchScore(const BaseUnifiedDialogEntity& dialog, const QString& lowerQuery);

}  // namespace lumra::core
