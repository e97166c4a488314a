#pragma once
// Port: time and the logic thread (see game/timed_scheduler.h, where the engine layer can reach it too).

#include "game/timed_scheduler.h"

namespace quorvel::core {

using TimerId = game::TimerId;
using Scheduler = game::TimedScheduler;

}  // namespace quorvel::core
