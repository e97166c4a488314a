#pragma once
// The view-state parts of the engine, its analysis lines, the game clock, the node evaluations and the
// play panel's choices. Every text, range and "may do" flag the page shows about them is decided here.

#include "core/assembly/app_core.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson enginePart(const AppCore& core);
StoredJson analysisPart(const AppCore& core);
StoredJson clockPart(const AppCore& core);
StoredJson evalsPart(const AppController& controller);
StoredJson playPart(const AppController& controller);

// "2.35 Mn/s" from a million nodes per second on, else "845 kn/s".
std::string speedText(double nodesPerSecond);

}  // namespace quorvel::core
