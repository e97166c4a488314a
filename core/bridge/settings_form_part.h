#pragma once
// The form the page draws the settings from: per key whether its control is shown and enabled, its
// choices with their labels, and the range and step it offers, all read from the settings table.

#include "core/assembly/app_core.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson settingsFormPart(const AppCore& core);

}  // namespace quorvel::core
