#pragma once
// What the moves tab needs beyond the game part: the header fields to show, the file name the game's
// PGN is saved under, and the variation root of the current node (null on the main line).
//
// {headerFields: [{tag, label}], downloadName, variationRoot: id | null}

#include "core/controller/app_controller.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson recordPart(const AppController& controller);

}  // namespace quorvel::core
