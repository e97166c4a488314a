#pragma once
// The view-state part of the training: the entry in the analysis panel and, while a run is open, every
// text, flag and board setting of the training view and the training board.

#include "core/assembly/app_core.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson trainingPart(const AppCore& core);

}  // namespace quorvel::core
